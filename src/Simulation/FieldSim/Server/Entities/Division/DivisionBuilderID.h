#pragma once
// The module key of the division record a division was built from (a registry component).
#include <string>

struct DivisionBuilderID {
    std::string m_id;
};
