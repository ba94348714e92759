#pragma once
// Template of one division, read from a division document; creates the division and its agents.
class DivisionBuilder {};
