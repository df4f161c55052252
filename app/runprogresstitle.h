#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace quillbrook {

// The window's title while a run goes on: "12 of 380 books: ... - Quillbrook",
// the run's progress in front of the window's own title.
QString runProgressTitle(const QString& progress, const QString& windowTitle);

// Shows a run's progress in the window's title from the run's start and puts
// the title back, as it was at the start, when the run ends (this is destroyed).
class RunProgressTitle {
public:
    explicit RunProgressTitle(QWidget& window);
    ~RunProgressTitle();
    RunProgressTitle(const RunProgressTitle&) = delete;
    RunProgressTitle& operator=(const RunProgressTitle&) = delete;

    void show(const QString& progress);

private:
    QPointer<QWidget> window_;
    QString title_;
};

} // namespace quillbrook
