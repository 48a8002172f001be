#pragma once

#include <QObject>
#include <QString>

// The bare bridge object of the baselines: one slot that gives its text back.
class BenchEcho : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    QString echo(const QString& text) { return text; }
};
