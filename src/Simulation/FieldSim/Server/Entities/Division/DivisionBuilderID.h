#pragma once
// Which division record a division was built from (a registry component): the record file's
// module-relative path, e.g. "Divisions/spearmen.json".
#include <string>

struct DivisionBuilderID {
    std::string m_id;
};
