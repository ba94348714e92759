/*
 * Defines, once per kind of module document, the list of fields checked before its values are
 * read. Each entry pairs a JSON pointer with a required flag and a list of dependent pointers.
 * Every getter keeps its list in a function-local static, so the vector is built on the first call
 * and every later caller gets the same reference. Most lists come from AllRequired; the sounds,
 * agent and division lists spell out entries that carry dependents.
 */
#include "Module/ModuleFieldSpecs.h"

#include <initializer_list>
#include <string>

namespace {

// Every pointer required, none with dependents.
std::vector<JsonFieldSpec> AllRequired(std::initializer_list<const char*> pointers) {
    std::vector<JsonFieldSpec> specs;
    // Entries keep the order of the given pointers.
    for (const char* pointer : pointers) specs.push_back({pointer, true, {}});
    return specs;
}

}  // namespace

const std::vector<JsonFieldSpec>& ActivitySoundsFieldSpecs() {
    static const std::vector<JsonFieldSpec> specs = {
        {"/main_menu", true, {"/main_menu/music_playlist", "/main_menu/event_tracks"}},
        {"/field_battle", true, {"/field_battle/music_playlist", "/field_battle/event_tracks"}},
    };
    return specs;
}

const std::vector<JsonFieldSpec>& ProjectileFieldSpecs() {
    static const std::vector<JsonFieldSpec> specs =
        AllRequired({"/name", "/texture", "/scale/x", "/scale/y", "/weight", "/pierce", "/draw_landed"});
    return specs;
}

const std::vector<JsonFieldSpec>& MeleeWeaponFieldSpecs() {
    static const std::vector<JsonFieldSpec> specs = AllRequired({"/speed", "/cooldown", "/range", "/damage"});
    return specs;
}

const std::vector<JsonFieldSpec>& RangedWeaponFieldSpecs() {
    static const std::vector<JsonFieldSpec> specs = AllRequired(
        {"/speed", "/cooldown", "/range", "/accuracy", "/projectile", "/projectile_speed", "/ammo"});
    return specs;
}

const std::vector<JsonFieldSpec>& AgentFieldSpecs() {
    // The ranged weapon is the only optional entry anywhere in these lists. Position and the two
    // weapons carry no dependents; each weapon's value is read as a plain string naming the
    // weapon.
    static const std::vector<JsonFieldSpec> specs = {
        {"/components", true, {}},
        {"/components/position", true, {}},
        {"/components/physics", true, {"/components/physics/mass"}},
        {"/components/circle_collider", true, {"/components/circle_collider/radius"}},
        {"/components/health", true, {"/components/health/hp"}},
        {"/components/movement", true, {"/components/movement/max_speed", "/components/movement/slowing_distance"}},
        {"/components/melee_weapon", true, {}},
        {"/components/ranged_weapon", false, {}},
        {"/components/sprite",
         true,
         {"/components/sprite/sheet", "/components/sprite/offset/x", "/components/sprite/offset/y",
          "/components/sprite/animation_speed", "/components/sprite/scale"}},
    };
    return specs;
}

const std::vector<JsonFieldSpec>& DivisionFieldSpecs() {
    // A lambda runs once to initialise the static. This lets the list reuse AllRequired and then
    // append the sounds entry, which has dependents.
    static const std::vector<JsonFieldSpec> specs = [] {
        std::vector<JsonFieldSpec> list =
            AllRequired({"/name", "/type", "/size", "/separation", "/max_files", "/agent"});
        list.push_back({"/sounds", true, {"/sounds/march", "/sounds/combat"}});
        return list;
    }();
    return specs;
}

const std::vector<JsonFieldSpec>& ProceduralMapFieldSpecs() {
    // The /tilesets and /perlin_noise objects are listed beside their children. Each tileset
    // object's own fields are checked later on their own, against TilesetFieldSpecs.
    static const std::vector<JsonFieldSpec> specs = AllRequired(
        {"/name", "/origin/x", "/origin/y", "/width", "/height", "/decoration_tile_cnt", "/decoration_object_cnt",
         "/obstacle_cnt", "/tilesets", "/tilesets/tiles", "/tilesets/tile_decorations",
         "/tilesets/object_decorations", "/tilesets/obstacles", "/perlin_noise", "/perlin_noise/seed",
         "/perlin_noise/octaves", "/perlin_noise/frequency"});
    return specs;
}

const std::vector<JsonFieldSpec>& TilesetFieldSpecs() {
    static const std::vector<JsonFieldSpec> specs = AllRequired({"/sheet", "/cols", "/rows"});
    return specs;
}
