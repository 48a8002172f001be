#include "dialogs/ClientPageDialogs.h"

#include "dialogs/CMessageBox.h"
#include "dialogs/ImageDialog.h"
#include "dialogs/PlayVideoDialog.h"

void ClientPageDialogs::showPicture(const QString& filePath)
{
    ImageDialog viewer(filePath, nullptr);
    viewer.exec();
}

void ClientPageDialogs::playVideoFile(const QString& file)
{
    auto* player = new PlayVideoDialog(nullptr);
    player->setAttribute(Qt::WA_DeleteOnClose);
    player->show();
    player->playVideo(file);
}

QFuture<bool> ClientPageDialogs::promptAlarm(const QString& message, const void* caller)
{
    return CMessageBox::promptAlarm(message, caller);
}

void ClientPageDialogs::install()
{
    static ClientPageDialogs dialogs;
    PageDialogs::install(&dialogs);
}
