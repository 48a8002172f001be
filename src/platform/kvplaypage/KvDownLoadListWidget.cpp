/*
 * Shows the tasks of the shared export model as a list, with buttons that act on the current row.
 * A delegate paints the rows straight from the model's roles, so the widget keeps no copy of a
 * task. Button clicks go to the model, and its signals come back to set which parts are visible
 * and enabled. Closing only hides the widget, so its connections and selection last until it is
 * shown again.
 */
#include "KvDownLoadListWidget.h"

#include "ExportModel.h"
#include "SkinMgr.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// One task per row: channel and file on the first line, a progress bar (for a failed
// task its reason) and the state on the second.
class DownloadDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height has to match paint(): 6 pixels of margin above and below leave 44, and the state
    // text ends there, starting at 24 and being 20 high.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), 56);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view hands the same painter to the next row, so the pen set here must be restored.
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, QColor(SkinMgr::listHover()));
        const QRect r = option.rect.adjusted(10, 6, -10, -6);
        const QString channel = index.data(ExportModel::ChannelNameRole).toString();
        const QString file = QFileInfo(index.data(ExportModel::SavePathRole).toString()).fileName();
        painter->setPen(QColor(SkinMgr::oneLevelTextColor()));
        // Eliding in the middle keeps the start of the channel name and the end of the file name,
        // with its extension.
        painter->drawText(
            QRect(r.left(), r.top(), r.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(channel + QStringLiteral("  ") + file, Qt::ElideMiddle, r.width()));
        // The 90 pixels on the right are kept for the state text. In a row 380 wide the inner
        // width is 360: the bar covers 10 to 279 and the state text starts at 289.
        const QRect second(r.left(), r.top() + 26, r.width() - 90, 16);
        if (index.data(ExportModel::StateRole).toInt() == ExportModel::Failed) {
            // A failed task says why, in place of a bar that no longer moves.
            painter->setPen(QColor(SkinMgr::alarmRedColor()));
            painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(index.data(ExportModel::ErrorRole).toString(),
                                                            Qt::ElideRight, second.width()));
        } else {
            drawProgress(painter, second, index.data(ExportModel::ProgressRole).toInt());
        }
        painter->setPen(QColor(SkinMgr::secondLevelTextColor()));
        painter->drawText(QRect(r.right() - 80, r.top() + 24, 80, 20), Qt::AlignRight | Qt::AlignVCenter,
                          index.data(ExportModel::StateTextRole).toString());
        painter->restore();
    }

private:
    // Draws a progress bar through the application style without creating a widget per row. The
    // value is taken as a percentage, so 37 shows "37%".
    static void drawProgress(QPainter* painter, const QRect& rect, int progress)
    {
        QStyleOptionProgressBar bar;
        bar.rect = rect;
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = progress;
        bar.text = QStringLiteral("%1%").arg(bar.progress);
        bar.textVisible = true;
        // Without this flag styles draw the bar as disabled.
        bar.state = QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }
};

} // namespace

// The order matters in two places: the model is set before the selection model is connected, and
// updateEmptyText() runs last because it touches the list, the label and the buttons.
KvDownLoadListWidget::KvDownLoadListWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("downLoadListWidget"));
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(360, 240);
    setStyleSheet(
        QStringLiteral("#downLoadListWidget{background:%1;border:1px solid %2;}"
                       "QLabel{color:%3;background:transparent;}"
                       "QListView{background:transparent;border:none;}"
                       "QPushButton{color:%3;background:transparent;border:1px solid %2;border-radius:12px;"
                       "min-width:64px;min-height:24px;}"
                       "QPushButton:disabled{color:%4;}")
            .arg(SkinMgr::dlgBackgroundColor(), SkinMgr::dlgBorderColor(), SkinMgr::oneLevelTextColor(),
                 SkinMgr::thirdLevelTextColor()));

    auto* title = new QLabel(tr("Download List"), this);
    title->setObjectName(QStringLiteral("downLoadTitle"));
    auto* closeBtn = new QPushButton(tr("Close"), this);
    closeBtn->setObjectName(QStringLiteral("downLoadCloseBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::hide);

    m_pList = new QListView(this);
    m_pList->setObjectName(QStringLiteral("downLoadList"));
    m_pList->setModel(kvExportModel());
    // The view doesn't own its delegate; the list as parent is what deletes it.
    m_pList->setItemDelegate(new DownloadDelegate(m_pList));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // True because sizeHint() gives every row the same height; it lets the view measure one row
    // instead of each.
    m_pList->setUniformItemSizes(true);

    m_pEmpty = new QLabel(tr("No downloads"), this);
    m_pEmpty->setObjectName(QStringLiteral("downLoadEmpty"));
    m_pEmpty->setAlignment(Qt::AlignCenter);

    m_pStartBtn = new QPushButton(tr("Start"), this);
    m_pStartBtn->setObjectName(QStringLiteral("downLoadStartBtn"));
    m_pPauseBtn = new QPushButton(tr("Pause"), this);
    m_pPauseBtn->setObjectName(QStringLiteral("downLoadPauseBtn"));
    m_pRemoveBtn = new QPushButton(tr("Remove"), this);
    m_pRemoveBtn->setObjectName(QStringLiteral("downLoadRemoveBtn"));
    // The row is read at the click, not at connection time. Without a current row it would be -1,
    // but updateButtons() disables the buttons then.
    connect(m_pStartBtn, &QPushButton::clicked, this,
            [this] { kvExportModel()->startCurDownload(selectedRow()); });
    connect(m_pPauseBtn, &QPushButton::clicked, this,
            [this] { kvExportModel()->pauseDownload(selectedRow()); });
    connect(m_pRemoveBtn, &QPushButton::clicked, this,
            [this] { kvExportModel()->removeTask(selectedRow()); });

    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(closeBtn);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pStartBtn);
    buttons->addWidget(m_pPauseBtn);
    buttons->addWidget(m_pRemoveBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(top);
    // The list and the empty label have equal stretch and trade places, since updateEmptyText()
    // shows one and hides the other.
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pEmpty, 1);
    layout->addLayout(buttons);

    ExportModel* model = kvExportModel();
    // Inserts, removals and resets can change whether the list is empty. A data change can't, so
    // it only refreshes the buttons.
    connect(model, &QAbstractItemModel::rowsInserted, this, &KvDownLoadListWidget::updateEmptyText);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &KvDownLoadListWidget::updateEmptyText);
    connect(model, &QAbstractItemModel::modelReset, this, &KvDownLoadListWidget::updateEmptyText);
    connect(model, &QAbstractItemModel::dataChanged, this, &KvDownLoadListWidget::updateButtons);
    connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &KvDownLoadListWidget::updateButtons);
    // The model is shared and may already hold tasks, for which no signal will come.
    updateEmptyText();
}

KvDownLoadListWidget::~KvDownLoadListWidget() = default;

int KvDownLoadListWidget::shownTasks() const
{
    return m_pList->model() ? m_pList->model()->rowCount() : 0;
}

// Gives -1 when nothing is current, and callers rely on that value.
int KvDownLoadListWidget::selectedRow() const
{
    const QModelIndex current = m_pList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void KvDownLoadListWidget::changeEvent(QEvent* event)
{
    // The Remove button is the last one created, so testing it covers the other labels too. The
    // title and Close button have no member and are found by object name, which must match the
    // constructor.
    if (event->type() == QEvent::LanguageChange && m_pRemoveBtn) {
        if (auto* title = findChild<QLabel*>(QStringLiteral("downLoadTitle")))
            title->setText(tr("Download List"));
        if (auto* close = findChild<QPushButton*>(QStringLiteral("downLoadCloseBtn")))
            close->setText(tr("Close"));
        m_pEmpty->setText(tr("No downloads"));
        m_pStartBtn->setText(tr("Start"));
        m_pPauseBtn->setText(tr("Pause"));
        m_pRemoveBtn->setText(tr("Remove"));
    }
    QWidget::changeEvent(event);
}

void KvDownLoadListWidget::updateEmptyText()
{
    const bool empty = shownTasks() == 0;
    m_pEmpty->setVisible(empty);
    m_pList->setVisible(!empty);
    updateButtons();
}

void KvDownLoadListWidget::updateButtons()
{
    const int row = selectedRow();
    // The model is asked for a task only with a valid row.
    const int state = row >= 0 ? kvExportModel()->task(row).state : -1;
    // Waiting allows both Start and Pause, Running only Pause, and Paused or Failed only Start.
    // Remove works for a selected task in any state but Running.
    m_pStartBtn->setEnabled(state == ExportModel::Waiting || state == ExportModel::Paused ||
                            state == ExportModel::Failed);
    m_pPauseBtn->setEnabled(state == ExportModel::Waiting || state == ExportModel::Running);
    m_pRemoveBtn->setEnabled(row >= 0 && state != ExportModel::Running);
}
