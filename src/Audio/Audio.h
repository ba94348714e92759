#pragma once
// Sound service placeholder until the mixing engine lands: keeps the engine's shape whole.
class Audio {
public:
    bool Init() { return true; }
    void Update() {}
    void Shutdown() {}
};
