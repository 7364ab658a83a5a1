/*
 * Ties each ListKind to its key text and to the data module's dataset. A RecipientQuery is opened
 * in the dataset of its kind, and an open dataset is counted by handing its statement, binds and
 * record to countInDatabase. GetListSts goes from key to kind to dataset to count.
 */
#include "RecipientLists.h"

#include "DataModule.h"
#include "ListCounter.h"

namespace venor
{

    QString listKindKey(ListKind kind)
    {
        switch (kind) {
        case ListKind::THesab:
            return QStringLiteral("THesab");
        case ListKind::THesab_Other:
            return QStringLiteral("THesab_Other");
        case ListKind::THesab_Adv:
            return QStringLiteral("THesab_Adv");
        case ListKind::Aqsat:
            return QStringLiteral("Aqsat");
        }
        // This is reached only for a value outside the four enumerators.
        return {};
    }

    RecipientLists::RecipientLists(DataModule& data)
        : m_data(data)
    {
    }

    Dataset* RecipientLists::dataset(ListKind kind) const
    {
        switch (kind) {
        case ListKind::THesab:
            return m_data.QP_TTHesab;
        case ListKind::THesab_Other:
            return m_data.QP_Others_sms;
        case ListKind::THesab_Adv:
            return m_data.QP_TTHESAB_Adv;
        case ListKind::Aqsat:
            return m_data.QAqsat;
        }
        return nullptr;
    }

    Dataset* RecipientLists::datasetForKey(const QString& key) const
    {
        // This is an exact, case-sensitive comparison against each of the four keys, so a key such
        // as "Aqsat " with a trailing blank finds nothing.
        for (ListKind kind : {ListKind::THesab, ListKind::THesab_Other, ListKind::THesab_Adv, ListKind::Aqsat}) {
            if (listKindKey(kind) == key) {
                return dataset(kind);
            }
        }
        return nullptr;
    }

    void RecipientLists::open(ListKind kind, const RecipientQuery& q)
    {
        // The statement is the query's lines joined by CR LF, and the binds are passed by name.
        dataset(kind)->open(m_data.database(), q.sql(), q.binds());
    }

    ListStatistic RecipientLists::count(Dataset& dataset)
    {
        if (!dataset.isOpen()) {
            // A closed dataset is answered with zeros without asking the database.
            return {0, 0, 0};
        }
        return countInDatabase(dataset.database(), dataset.statement(), dataset.binds(), dataset.record());
    }

    ListStatistic RecipientLists::GetListSts(const QString& key) const
    {
        Dataset* ds = datasetForKey(key);
        return ds ? count(*ds) : ListStatistic{0, 0, 0};
    }

} // namespace venor
