#include "app/commandline.h"
#include "app/form1.h"
#include "app/handover.h"
#include "app/headlessrun.h"
#include "app/terminationsignals.h"
#include "app/translation.h"
#include "app/watchrun.h"
#include "core/dialogs.h"
#include "core/quillbrookversion.h"
#include "dialogs/qtdialogs.h"
#include "filelist/filedrop.h"
#include "filesystem/nativenames.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QScreen>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(quillbrook::nameFromNative(QByteArray(argv[i])));
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    // The command line is read before the window system is reached, so help,
    // version and mistakes are answered with no display at all.
    const quillbrook::CommandLineRequest request =
        quillbrook::readCommandLine(argumentsOf(argc, argv), QDir::currentPath());
    if (request.exitStatus) {
        // Read once more with the translations, which need an application object.
        int toolkitArgumentCount = 1;
        QCoreApplication application(toolkitArgumentCount, argv);
        quillbrook::installTranslations(QLocale::system());
        const quillbrook::CommandLineRequest answer =
            quillbrook::readCommandLine(argumentsOf(argc, argv), QDir::currentPath());
        std::fputs(answer.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(answer.standardError.toLocal8Bit().constData(), stderr);
        return *answer.exitStatus;
    }
    // Without a window no window system is reached, so no display is needed.
    if (request.convert) {
        int toolkitArgumentCount = 1;
        QCoreApplication application(toolkitArgumentCount, argv);
        quillbrook::installTranslations(QLocale::system());
        return request.convert->watch ? quillbrook::watchFolders(request)
                                      : quillbrook::convertWithoutWindow(request);
    }

    // The toolkit is given none of the arguments: a file named like one of its
    // own options must reach the list, not change the program.
    int toolkitArgumentCount = 1;
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(toolkitArgumentCount, argv);
    quillbrook::installTranslations(QLocale::system());
    QApplication::setOrganizationName(QStringLiteral("Brackwater"));
    QApplication::setApplicationName(QStringLiteral("Quillbrook"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLBROOK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLBROOK_APP_ID));

    // One window per user and display: a later start hands its paths over
    // and ends, unless it asks for a window of its own.
    quillbrook::HandOverServer handOver;
    if (!request.newWindow &&
        quillbrook::handOverOrServe(quillbrook::handOverSocketPath(), request.paths, handOver) ==
            quillbrook::StartRole::handedOver)
        return 0;

    quillbrook::QtDialogs dialogs;
    quillbrook::Form1 window(
        {dialogs, QCoreApplication::applicationDirPath(), quillbrook::timeSeededDraw()});
    dialogs.setOwner(&window);
    quillbrook::closeOnTerminationSignals(window);
    quillbrook::PathBatchQueue* commandLinePaths = quillbrook::commandLinePathQueue(window);
    quillbrook::serveWindow(handOver, window, *commandLinePaths);

    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    commandLinePaths->append(request.paths);
    return application.exec();
}
