/*
 * Runs the program's window, dialogs and command line under a German or French desktop locale, and
 * checks captions, message texts, Qt's standard button texts and printed output against the
 * expected wording in that language. initTestCase reads the system locale once, rejects any other
 * language, installs the program's translations and empties the settings store. Each test picks
 * its expected German or French string through inDesktopLanguage. The window tests build a Form1
 * with real QtDialogs owned by that window. The last test starts the built executable as a
 * separate process with no display.
 */
#include "app/form1.h"
#include "app/translation.h"
#include "core/dialogs.h"
#include "dialogs/qtdialogs.h"
#include "filelist/inputlist.h"
#include "tests/support/modaldialog.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace quillbrook;

namespace {

// The text as shown, without the underline marks of keyboard shortcuts.
QString shown(QString text) {
    // Every '&' is removed, so a button text "&Ja" compares equal to "Ja".
    return text.remove(QLatin1Char('&'));
}

// A stand-in for calibre that converts nothing and waits to be ended.
void putWaitingConverterOnPath(const QString& folder) {
    // The file is named ebook-convert and sits in the given folder, so a PATH lookup for that
    // command finds it.
    const QString script = folder + QStringLiteral("/ebook-convert");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep, so the converter process lasts 300 seconds unless it is
    // ended; that keeps a run busy long enough to be stopped.
    QVERIFY(file.write("#!/bin/sh\nexec sleep 300\n") > 0);
    file.close();
    // The owner must be able to execute the file, or the PATH lookup cannot run it.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Putting the folder first on PATH makes it win over any converter installed further along.
    qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
}

} // namespace

// The program under LANG set to a translated language (the test is run once
// for each): the real window and the real dialogs, with the translations the
// program installs at its start.
class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsAreInTheDesktopLanguage_data();
    void captionsAreInTheDesktopLanguage();
    void stopQuestionAndFinalMessageAreInTheDesktopLanguage();
    void theProgramWithoutAWindowAnswersInTheDesktopLanguage_data();
    void theProgramWithoutAWindowAnswersInTheDesktopLanguage();

private:
    // The German or the French text, as the desktop's language asks.
    QString inDesktopLanguage(const QString& german, const QString& french) const {
        // Every language other than German gets the French text; initTestCase has already failed
        // unless the locale is one of the two.
        return language_ == QLocale::German ? german : french;
    }

    // This holds AnyLanguage until initTestCase sets it, so the tests rely on running after it.
    QLocale::Language language_ = QLocale::AnyLanguage;
};

void TranslationsTest::initTestCase() {
    language_ = QLocale::system().language();
    // On failure the message shows the locale's name, for example "en_US", which tells which
    // environment to fix.
    QVERIFY2(language_ == QLocale::German || language_ == QLocale::French,
             qPrintable(QLocale::system().name()));
    // The translations are installed before any window is built, so every caption and every Qt
    // dialog created later is looked up in them.
    installTranslations(QLocale::system());
    // The store is emptied so that settings left behind by other runs do not change the windows
    // built here.
    test::clearSettingsStore();
}

void TranslationsTest::captionsAreInTheDesktopLanguage_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("french");
    // Each row names a control by its objectName, then gives its expected German and French
    // captions.
    QTest::newRow("add files") << "PushButton1"
                               << "MOBI-Datei(en) hinzufügen"
                               << "Ajouter des fichiers MOBI";
    QTest::newRow("add folder") << "PushButton4"
                                << "MOBI-Ordner hinzufügen"
                                << "Ajouter les MOBI d'un dossier";
    QTest::newRow("start") << "PushButton2"
                           << "Konvertieren starten"
                           << "Lancer la conversion";
    QTest::newRow("clear") << "PushButton6"
                           << "Liste leeren"
                           << "Vider la liste";
    QTest::newRow("samples") << "PushButton7"
                             << "Beispieldateien laden"
                             << "Charger les fichiers d'exemple";
    QTest::newRow("save option") << "Frame2"
                                 << "Speicheroption"
                                 << "Option d'enregistrement";
    // The French caption has a no-break space before the colon, which is the French typographic
    // rule; the comparison is exact, so an ordinary space fails.
    QTest::newRow("to folder") << "Option1"
                               << "In diesem Ordner speichern:"
                               << "Enregistrer dans ce dossier\u00a0:";
    QTest::newRow("beside book") << "Option2"
                                 << "Im Ordner der Originaldatei speichern"
                                 << "Enregistrer à côté de l'original";
    QTest::newRow("sub-folders") << "KeepSubfolders"
                                 << "Unterordner beibehalten"
                                 << "Conserver les sous-dossiers";
    QTest::newRow("skip") << "SkipConverted"
                          << "Konvertierte Bücher überspringen"
                          << "Ignorer les livres déjà convertis";
}

void TranslationsTest::captionsAreInTheDesktopLanguage() {
    QFETCH(QString, control);
    QFETCH(QString, german);
    QFETCH(QString, french);
    QtDialogs dialogs;
    Form1 form({dialogs, test::builtProgramFolder(), [] { return 1; }});
    dialogs.setOwner(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QWidget* widget = form.findChild<QWidget*>(control);
    QVERIFY(widget);
    QString caption;
    // Only buttons and group boxes supply a caption; any other widget type leaves it empty, and
    // the comparison below then fails.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        caption = button->text();
    else if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
        caption = frame->title();
    QCOMPARE(caption, inDesktopLanguage(german, french));
    // A longer caption than the English one still fits its control.
    if (!qobject_cast<const QGroupBox*>(widget))
        QVERIFY2(
            widget->sizeHint().width() <= widget->width(),
            qPrintable(
                QStringLiteral("%1 > %2").arg(widget->sizeHint().width()).arg(widget->width())));
    // The list's first header column is checked on every row, whichever control the row names.
    QCOMPARE(
        form.ListView1->headerItem()->text(0),
        inDesktopLanguage(QStringLiteral("MOBI-Datei(en)"), QStringLiteral("Fichier(s) MOBI")));
}

// The Stop question's text and Qt's own Yes and No, then the final message of
// the stopped run with its plural form for one book.
void TranslationsTest::stopQuestionAndFinalMessageAreInTheDesktopLanguage() {
    QTemporaryDir fakeFolder;
    QTemporaryDir files;
    putWaitingConverterOnPath(fakeFolder.path());
    // TEMP points into a temporary folder, so any files the run leaves there vanish with that
    // folder.
    qputenv("TEMP", QFile::encodeName(files.path()));
    // The setting is stored before the window is built, so the window reads it when it starts.
    test::storeSetting(QStringLiteral("WarmConverter"), QStringLiteral("False"));
    const QString book = files.path() + QStringLiteral("/Book.mobi");
    QFile bookFile(book);
    // The book must be non-empty, because the write has to report more than zero bytes written.
    QVERIFY(bookFile.open(QIODevice::WriteOnly) && bookFile.write("book") > 0);
    bookFile.close();

    QtDialogs dialogs;
    Form1 form({dialogs, test::builtProgramFolder(), [] { return 1; }});
    dialogs.setOwner(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    inputlist::append(*form.ListView1, book);
    // Option2 saves results beside the original, so the run needs no output folder.
    form.Option2->click();
    // The screenshot is named after the locale, for example "window-de_DE".
    test::saveScreenshot(QStringLiteral("window-") + QLocale::system().name());
    form.PushButton2->click();
    const QString stopCaption = inDesktopLanguage(QStringLiteral("Konvertieren beenden"),
                                                  QStringLiteral("Arrêter la conversion"));
    // The caption turns to Stop only once the run has started; the wait allows up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(form.PushButton2->text(), stopCaption, 30000);

    QString question;
    QStringList answers;
    QString finalMessage;
    // Any modal dialog other than a message box is closed unanswered. The question's text and its
    // Yes and No texts are recorded first. The handler for the final message is registered before
    // Yes is clicked, because that click ends the run and brings the final message up.
    test::actOnModalDialog([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box) {
            dialog->close();
            return;
        }
        question = box->text();
        answers = {shown(box->button(QMessageBox::Yes)->text()),
                   shown(box->button(QMessageBox::No)->text())};
        test::actOnModalDialog([&](QWidget* end) {
            if (auto* message = qobject_cast<QMessageBox*>(end))
                finalMessage = message->text();
            end->close();
        });
        box->button(QMessageBox::Yes)->click();
    });
    // A second click during the run asks the Stop question, which the handler above answers.
    form.PushButton2->click();
    // The final message is only set once the stopped run reports, so this allows up to 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!finalMessage.isEmpty(), 60000);

    QVERIFY2(
        question.startsWith(inDesktopLanguage(QStringLiteral("Konvertieren beenden? "),
                                              QStringLiteral("Arrêter la conversion\u00a0? "))),
        qPrintable(question));
    QCOMPARE(answers, inDesktopLanguage(QStringLiteral("Ja|Nein"), QStringLiteral("Oui|Non"))
                          .split(QLatin1Char('|')));
    // With one book and none converted, German takes the singular "Datei wurde". A stopped run
    // begins with "Abgebrochen", whereas a finished run begins with "Fertig", as the command-line
    // rows show.
    const QString converted =
        inDesktopLanguage(QStringLiteral("Abgebrochen.\n0 von 1 Datei wurde konvertiert."),
                          QStringLiteral("Arrêté.\nFichier converti\u00a0: 0 sur 1."));
    QVERIFY2(finalMessage.startsWith(converted), qPrintable(finalMessage));
    // Once the run has ended, the button returns to its Start caption.
    QTRY_COMPARE(form.PushButton2->text(),
                 inDesktopLanguage(QStringLiteral("Konvertieren starten"),
                                   QStringLiteral("Lancer la conversion")));
}

void TranslationsTest::theProgramWithoutAWindowAnswersInTheDesktopLanguage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("french");
    // The expected exit codes are 2 for an option mistake, 1 for a run whose book fails, and 0 for
    // help. French quotes the command in guillemets with no-break spaces inside them.
    QTest::newRow("a mistake in the options")
        << QStringList{"--convert"} << 2
        << "quillbrook: --convert braucht mindestens eine Datei oder einen Ordner. Siehe "
           "'quillbrook --help'.\n"
        << "quillbrook\u00a0: --convert demande au moins un fichier ou un dossier. Essayez "
           "\u00ab\u00a0quillbrook --help\u00a0\u00bb.\n";
    QTest::newRow("a run whose one book is missing")
        << QStringList{"--convert", "/no/such/book.mobi"} << 1
        << "Fertig.\n0 von 1 Datei wurde konvertiert.\n"
        << "Terminé.\nFichier converti\u00a0: 0 sur 1.\n";
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << "Aufruf: quillbrook [--new-window] [DATEI|ORDNER]...\n"
                          << "Usage\u00a0: quillbrook [--new-window] [FICHIER|DOSSIER]...\n";
}

// The real program, started with the test's environment and no display:
// what it prints on either stream begins in the desktop's language.
void TranslationsTest::theProgramWithoutAWindowAnswersInTheDesktopLanguage() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, german);
    QFETCH(QString, french);
    QProcess program;
    // The child inherits the test's whole environment, LANG included, so it starts in the same
    // language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY or a forced platform, the program has no display to open a window on.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.start(test::builtProgramFolder() + QStringLiteral("/quillbrook"), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), exitStatus);
    const QString printed =
        QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
    QVERIFY2(printed.startsWith(inDesktopLanguage(german, french)), qPrintable(printed));
}

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
