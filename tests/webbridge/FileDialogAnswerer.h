#pragma once

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Answers every file dialog that shows up while it lives: chooses `path`, or cancels when
// it is empty. Counts the dialogs it saw.
class FileDialogAnswerer : public QObject
{
public:
    explicit FileDialogAnswerer(const QString& path) : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, &FileDialogAnswerer::poll);
        m_timer.start(30);
    }
    int shown = 0;

private:
    void poll()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (dialog != m_seen) {
            m_seen = dialog;
            ++shown;
            m_clock.start();
        }
        if (m_path.isEmpty()) {
            dialog->reject();
            return;
        }
        // The dialog may still be applying its own start selection while its folder loads:
        // choose again until the choice holds, then accept.
        if (dialog->fileMode() == QFileDialog::Directory) {
            dialog->setDirectory(m_path);
            dialog->selectFile(QString());
        } else {
            const QFileInfo wanted(m_path);
            if (dialog->directory().absolutePath() != wanted.absolutePath())
                dialog->setDirectory(wanted.absolutePath());
            else if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(wanted.fileName());
        }
        if (dialog->selectedFiles().value(0) == m_path) {
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (m_clock.hasExpired(5000)) {
            // Never leave a test waiting in the dialog.
            qWarning() << "FileDialogAnswerer: the dialog keeps" << dialog->selectedFiles() << "instead of"
                       << m_path;
            dialog->reject();
        }
    }

    QString m_path;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPointer<QFileDialog> m_seen;
};
