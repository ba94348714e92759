#pragma once
// Settings of a generated battle map; builds a FieldMap from them.
class MapProceduralBuilder {};
