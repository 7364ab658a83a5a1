#pragma once

namespace venor
{

    class DataModule;
    struct RuntimeSettings;

    // The gateway account settings of the COMPANY row.
    namespace company
    {

        // Opens QCompany and copies its first row into settings. A row without a user name (empty or
        // NULL) gets the defaults "bwmhp_" + customer code, that name + "#", and "zerev", written back to
        // the row; a table without rows gets a new row holding only those three values. An empty
        // sms_company signs in to "zerev" but the column stays empty. En_MsgTextLimit NULL counts as 1.
        // Throws venor::Error with the database's text.
        void load(DataModule& data, RuntimeSettings& settings);

    } // namespace company
} // namespace venor
