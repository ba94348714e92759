#pragma once
// The debug menu's "Cmd Queue" section: the pending orders, the next one to run on top.
#include <span>
#include <string>

#include "Engine/Types.h"

class FieldSimServer;
struct SimCommandEntry;

inline constexpr const char* COMMAND_QUEUE_HEADER = "Cmd Queue";

// One pending order as the table shows it.
struct CommandRow {
    u64 id = 0;
    u64 exec_tick = 0;
    std::string name;  // the command's display name
    std::string data;  // the command's fields as text
};

// A queued order as a row: its id, tick, display name and fields as text.
CommandRow CommandRowOf(const SimCommandEntry& entry);

// Ticks left until an order runs: negative for one whose tick has passed (about to be dropped), never a
// wrapped-around huge number.
i64 TicksToLive(u64 exec_tick, u64 current_tick);

// The collapsing header with "Size %lu" and the four-column table; `queue` is in the world's snapshot
// order (the order that runs first at the back), drawn from the back.
void DrawCommandQueue(std::span<const CommandRow> queue, u64 current_tick);
// The same from the world's queue snapshot.
void DrawCommandQueue(std::span<const SimCommandEntry> queue, u64 current_tick);
// The same from the battle world: its queue is copied only while the header is open.
void DrawCommandQueue(const FieldSimServer& server);
