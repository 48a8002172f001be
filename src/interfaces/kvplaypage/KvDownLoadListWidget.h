#pragma once

#include "KvPlayPageGlobal.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;

// The list of record downloads: every task of kvExportModel() with its channel, file,
// state and a progress bar, kept up to date by the model. A failed task stays, showing
// its reason, until the user removes it. The selected task can be started, paused or
// removed. Placed and shown by its owner (it is a panel, not a window).
class KVPLAYPAGE_EXPORT KvDownLoadListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KvDownLoadListWidget(QWidget* parent = nullptr);
    ~KvDownLoadListWidget() override;

    QListView* listView() const { return m_pList; }
    int shownTasks() const;

protected:
    // A change of language sets the panel's texts again.
    void changeEvent(QEvent* event) override;

private:
    void updateButtons();
    void updateEmptyText();
    int selectedRow() const;

    QListView* m_pList = nullptr;
    QLabel* m_pEmpty = nullptr;
    QPushButton* m_pStartBtn = nullptr;
    QPushButton* m_pPauseBtn = nullptr;
    QPushButton* m_pRemoveBtn = nullptr;
};
