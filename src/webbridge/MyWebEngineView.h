#pragma once

#include <QWebEngineView>

// The web view of a container. It never closes itself on a close request, and nothing
// dropped on it (files, links) makes it navigate.
class MyWebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit MyWebEngineView(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
