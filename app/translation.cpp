#include "app/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <functional>

namespace quillbrook {

namespace {

const QString translationsResource = QStringLiteral(":/i18n");

// A translator that lives as long as the application, installed when its file
// was found. Translators installed later are asked first.
void installWhenFound(const std::function<bool(QTranslator&)>& load) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (load(*translator))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void installTranslations(const QLocale& locale) {
    installWhenFound([](QTranslator& english) {
        return english.load(QStringLiteral("quillbrook_en"), translationsResource);
    });
    installWhenFound([&](QTranslator& qt) {
        return qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    installWhenFound([&](QTranslator& own) {
        return own.load(locale, QStringLiteral("quillbrook"), QStringLiteral("_"),
                        translationsResource);
    });
}

} // namespace quillbrook
