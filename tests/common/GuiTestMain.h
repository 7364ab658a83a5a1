#pragma once

#include "AppStyle.h"
#include "Application.h"
#include "GridColumns.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QWidget>

// The main of a window test: the program's own application object (its guard on event delivery),
// style and font, so the pictures, the sizes and the failures the tests see are the program's.
#define VENOR_GUI_TEST_MAIN(TestClass)                                                                                 \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        venor::Application app(argc, argv);                                                                            \
        venor::appStyle::apply(app);                                                                                   \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// Types text as a keyboard would, one key event a character, including Persian text (QTest's
// keyClicks takes Latin-1 only).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The fields of record a grid shows, in the order it shows them.
inline QStringList shownFields(const QTableView* grid, const QSqlRecord& record)
{
    QStringList fields;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical)) {
            fields << record.fieldName(logical);
        }
    }
    return fields;
}

// Saves a picture of a window for a person to look at; VENOR_SCREENSHOT_DIR names the folder (the
// test's own by default).
inline bool saveWindowPicture(QWidget* window, const QString& fileName)
{
    QString dir = qEnvironmentVariable("VENOR_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath();
    }
    return window->grab().save(QDir(dir).filePath(fileName));
}

// The captions of a grid's shown columns that cut their caption or a short value (up to 160
// pixels), the stretched last column aside.
inline QStringList cutColumns(QTableView* grid)
{
    QStringList cut;
    QHeaderView* header = grid->horizontalHeader();
    int last = -1;
    for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual) {
        last = header->isSectionHidden(header->logicalIndex(visual)) ? -1 : header->logicalIndex(visual);
    }
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || (header->stretchLastSection() && logical == last)) {
            continue;
        }
        const int content = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(logical); // public there
        const int needed = std::max(venor::captionWidth(header, logical), content <= 160 ? content : 0);
        if (grid->columnWidth(logical) < needed) {
            cut << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
    }
    return cut;
}
