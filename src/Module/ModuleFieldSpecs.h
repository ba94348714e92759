#pragma once
// The fields each kind of module document must hold, checked (presence only) before it is read.
#include <vector>

#include "Engine/JsonFields.h"

const std::vector<JsonFieldSpec>& ActivitySoundsFieldSpecs();
const std::vector<JsonFieldSpec>& ProjectileFieldSpecs();
const std::vector<JsonFieldSpec>& MeleeWeaponFieldSpecs();
const std::vector<JsonFieldSpec>& RangedWeaponFieldSpecs();
const std::vector<JsonFieldSpec>& AgentFieldSpecs();
const std::vector<JsonFieldSpec>& DivisionFieldSpecs();
const std::vector<JsonFieldSpec>& ProceduralMapFieldSpecs();
// One tileset object of a procedural map; its pointers are relative to the tileset.
const std::vector<JsonFieldSpec>& TilesetFieldSpecs();
