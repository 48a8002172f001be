#pragma once

#include "KvCommonUIGlobal.h"

#include <QObject>

// Event filter shared by the user name and password edits.
// - A password edit (echo mode other than Normal) gives its text to nobody: copy, cut,
//   drag out and the context menu are refused, so a password cannot leave through the
//   clipboard.
// - Any edit: Escape clears a selection instead of closing the dialog under it, and
//   getting the focus by keyboard selects the whole text, ready to be typed over.
// The filter may be installed on several edits at once.
class KVCOMMONUI_EXPORT LineEditEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit LineEditEventFilter(QObject* parent = nullptr);
    ~LineEditEventFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
