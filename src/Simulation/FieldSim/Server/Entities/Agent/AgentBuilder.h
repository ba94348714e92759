#pragma once
// Template of one soldier, read from an agent document; creates the agent's entity in a battle.
class AgentBuilder {};
