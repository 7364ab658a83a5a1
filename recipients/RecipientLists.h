#pragma once

#include "RecipientQuery.h"

#include <QString>
#include <array>

namespace venor
{

    class Dataset;
    class DataModule;

    // The four kinds of ready-to-send list and the datasets that hold them.
    enum class ListKind
    {
        THesab,
        THesab_Other,
        THesab_Adv,
        Aqsat
    };

    QString listKindKey(ListKind kind); // "THesab", "THesab_Other", "THesab_Adv", "Aqsat"

    // Counts of an open list: rows, rows whose MOB is not exactly 11 characters, black-listed rows.
    using ListStatistic = std::array<int, 3>;

    // How a list row is painted: light yellow (254, 252, 175) when its number is not exactly 11
    // characters, orange (255, 128, 0) when it is black-listed; orange wins.
    enum class RowMark
    {
        None,
        InvalidMobile,
        BlackListed
    };
    inline RowMark rowMark(const QString& mob, int blockSts)
    {
        if (blockSts == 1) {
            return RowMark::BlackListed;
        }
        return mob.size() != 11 ? RowMark::InvalidMobile : RowMark::None;
    }

    // Runs selections into the data module's list datasets and counts them.
    class RecipientLists
    {
    public:
        explicit RecipientLists(DataModule& data);

        Dataset* dataset(ListKind kind) const;
        // nullptr for a key outside the four.
        Dataset* datasetForKey(const QString& key) const;

        // Closes the kind's dataset, replaces its statement by q and opens it. On a database error the
        // dataset stays closed and venor::Error carries the database's text.
        void open(ListKind kind, const RecipientQuery& q);

        // Counts the list of a kind; a key outside the four (or a closed list) gives zeros. The
        // database counts, in one pass over the list's statement; the list itself is not walked.
        // Throws venor::Error when the database cannot read the list.
        ListStatistic GetListSts(const QString& key) const;
        static ListStatistic count(Dataset& dataset);

    private:
        DataModule& m_data;
    };

} // namespace venor
