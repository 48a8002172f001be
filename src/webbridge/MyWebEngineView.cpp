#include "webbridge/MyWebEngineView.h"

#include <QCloseEvent>

MyWebEngineView::MyWebEngineView(QWidget* parent) : QWebEngineView(parent)
{
    // A file or link dropped on the view must not take it away from its page.
    setAcceptDrops(false);
}

void MyWebEngineView::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

#include "moc_MyWebEngineView.cpp"
