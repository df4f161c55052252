# The program's texts in German and French (translations/quillbrook_<lang>.ts),
# embedded as Qt resources under :/i18n. Every text has the one context
# "Quillbrook". English is the source language; quillbrook_en.ts holds only the
# English plural forms ("1 file was converted"), which the source texts cannot
# give, and is embedded in the program itself.
#
# `cmake --build --preset release --target update_translations` reads the
# texts of the program anew into every .ts file: new texts come in unfinished,
# texts gone from the program are dropped. Positions in the sources are left
# out so that the files change only where the texts do.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(QUILLBROOK_TRANSLATIONS_DIR ${PROJECT_SOURCE_DIR}/translations)
set(quillbrook_text_sources)
foreach(folder core dialogs filesystem process archive filelist mobicheck conversion app)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND quillbrook_text_sources ${folder_sources})
endforeach()
# The zip component and its fuzz target are C++ of their own without Qt's texts.
list(FILTER quillbrook_text_sources EXCLUDE REGEX "/archive/(component|fuzz)/")
set(QUILLBROOK_LUPDATE_OPTIONS -no-obsolete -locations none)

qt_add_translations(quillbrook_app
    TS_FILES ${QUILLBROOK_TRANSLATIONS_DIR}/quillbrook_de.ts
        ${QUILLBROOK_TRANSLATIONS_DIR}/quillbrook_fr.ts
    SOURCES ${quillbrook_text_sources}
    LUPDATE_OPTIONS ${QUILLBROOK_LUPDATE_OPTIONS})
qt_add_translations(quillbrook
    TS_FILES ${QUILLBROOK_TRANSLATIONS_DIR}/quillbrook_en.ts
    SOURCES ${quillbrook_text_sources}
    LUPDATE_OPTIONS ${QUILLBROOK_LUPDATE_OPTIONS} -pluralonly)
