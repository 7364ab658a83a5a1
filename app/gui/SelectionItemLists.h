#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace venor
{

    class DataModule;
    class SelectionControls;

    // The item lists of the criterion controls that come from the database: the other-recipient
    // groups, the advanced sub-groups and regions, the insurance lines with their hidden code list.
    // Each reload keeps the choice made before when it is still offered. Throws venor::Error with the
    // database's message.
    class SelectionItemLists
    {
    public:
        explicit SelectionItemLists(SelectionControls& controls);

        void reloadOtherGroups(DataModule& data);
        void reloadSubGroups(DataModule& data);
        void reloadRegions(DataModule& data);
        // One of the two line lists; the hidden code list follows it.
        void reloadLines(DataModule& data, QComboBox* lines);
        // The code of the line chosen in a line list, empty for every line.
        QString chosenLineCode(const QComboBox* lines) const;

    private:
        void reloadItems(QComboBox* box, const QString& firstItem, const QStringList& items);

        SelectionControls& m_c;
    };

} // namespace venor
