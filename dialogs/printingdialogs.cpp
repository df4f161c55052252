/*
 * Stands in for the window's dialogs when there is none. Every message and error report goes
 * through print, which counts it and writes it to standard error. The choosing dialogs return
 * empty results, and openLocation always throws.
 */
#include "core/failure.h"
#include "dialogs/qtdialogs.h"

#include <QCoreApplication>
#include <cstdio>

namespace quillbrook {

Dialogs::Answer PrintingDialogs::messageBox(const QString& text, Buttons buttons, Icon,
                                            const QString& title) {
    print(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    // An Ok box answers Ok; both yes/no forms answer No, whatever their default.
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

void PrintingDialogs::errorReport(const QString& text) {
    print(QCoreApplication::translate("Quillbrook", "Application Error") + QStringLiteral(": ") +
          text);
}

QString PrintingDialogs::inputBox(const QString&, const QString&, const QString&) {
    return {};
}

QStringList PrintingDialogs::openFiles(const QString&, const QString&, const QString&) {
    return {};
}

QString PrintingDialogs::pickFolder(const QString&, const QString&) {
    return {};
}

void PrintingDialogs::openLocation(const QString&) {
    throw Failure(FileNotFound, QStringLiteral("openLocation"));
}

void PrintingDialogs::print(const QString& text) {
    ++printedCount_;
    // displayedText turns CR breaks into LF before printing, and the flush puts each line out at
    // once.
    std::fputs((displayedText(text) + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace quillbrook
