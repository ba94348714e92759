// AudioFSM: names, the four state handlers, the polls, Dispatch, and the actions on sounds.
#include "Audio/AudioFSM.h"

#include "Engine/Assert.h"

// Names for logs and the debug panel; a value outside the enum gives "Unknown".
const char* EventTagName(EventTag tag) {
    switch (tag) {
        case EventTag::PLAY_TRACK: return "EventTag::PLAY_TRACK";
        case EventTag::PLAY_NEXT_TRACK: return "EventTag::PLAY_NEXT_TRACK";
        case EventTag::START_PLAYLIST: return "EventTag::START_PLAYLIST";
        case EventTag::START_AMBIENCE: return "EventTag::START_AMBIENCE";
        case EventTag::STOP_PLAYLIST: return "EventTag::STOP_PLAYLIST";
        case EventTag::STOP_AMBIENCE: return "EventTag::STOP_AMBIENCE";
        case EventTag::STOP_TRACK: return "EventTag::STOP_TRACK";
        case EventTag::TRACK_DONE: return "EventTag::TRACK_DONE";
        case EventTag::PLAYLIST_TRACK_DONE: return "EventTag::PLAYLIST_TRACK_DONE";
        case EventTag::UPDATE_PLAYLIST: return "EventTag::UPDATE_PLAYLIST";
        case EventTag::REMOVE_AMBIENCE: return "EventTag::REMOVE_AMBIENCE";
        case EventTag::SET_MUSIC_VOLUME: return "EventTag::SET_MUSIC_VOLUME";
        case EventTag::SET_AMBIENCE: return "EventTag::SET_AMBIENCE";
        case EventTag::SET_AMBIENCE_BASE_VOLUME: return "EventTag::SET_AMBIENCE_BASE_VOLUME";
        case EventTag::NOP: return "EventTag::NOP";
    }
    return "Unknown";
}

const char* StateTagName(StateTag tag) {
    switch (tag) {
        case StateTag::PLAYING_PLAYLIST: return "StateTag::PLAYING_PLAYLIST";
        case StateTag::PLAYING_AMBIENCE: return "StateTag::PLAYING_AMBIENCE";
        case StateTag::PLAYING_TRACK: return "StateTag::PLAYING_TRACK";
        case StateTag::STOPPED: return "StateTag::STOPPED";
    }
    return "Unknown";
}

// ---------------------------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------------------------

void AudioFSM::StartTrack(u32 id) {
    // Order matters: the music volume is set, any stop still scheduled on this id is cancelled so
    // it cannot cut the restarted track, then it fades in from 0 to 1 over FADE_MS from its start.
    ctx.audio->SetVolume(id, ctx.music_volume);
    ctx.audio->CancelScheduledStop(id);
    ctx.audio->Fade(id, 0.0f, 1.0f, FADE_MS);
    ctx.audio->SeekToStart(id);
    ctx.audio->Start(id);
}

void AudioFSM::StartAmbience(u32 id) {
    // Unlike StartTrack, no volume is set and no seek is made: the ambience resumes where it was,
    // at the volume it last had.
    ctx.audio->CancelScheduledStop(id);
    ctx.audio->Fade(id, 0.0f, 1.0f, FADE_MS);
    ctx.audio->Start(id);
}

void AudioFSM::FadeOut(u32 id) {
    ctx.audio->StopWithFade(id, FADE_MS);
}

void AudioFSM::StopNow(u32 id) {
    ctx.audio->Stop(id);
}

bool AudioFSM::SetAmbienceVolumes(const AudioEvent& event) {
    // Returns false for any other event; true when no ambience is known, in which case Dispatch
    // still stores the value for later.
    if (event.tag != EventTag::SET_AMBIENCE && event.tag != EventTag::SET_AMBIENCE_BASE_VOLUME) return false;
    if (ctx.ambience_id == -1) return true;
    // The sound gets the new factor times the stored other one: SET_AMBIENCE 0.5 with base 0.8
    // sets 0.4.
    const float other = event.tag == EventTag::SET_AMBIENCE ? ctx.ambience_base_volume : ctx.ambience_volume;
    ctx.audio->SetVolume(static_cast<u32>(ctx.ambience_id), event.value * other);
    return true;
}

// ---------------------------------------------------------------------------------------------
// State handlers: each performs the actions of one transition and returns the next state.
// ---------------------------------------------------------------------------------------------

AudioFSM::Next AudioFSM::OnStopped(AudioFSM& fsm, const AudioEvent& event) {
    // Only a non-empty playlist or an ambience can leave STOPPED; every other event is ignored
    // here, though Dispatch still records what it carries, such as a new playlist or volumes.
    switch (event.tag) {
        case EventTag::START_PLAYLIST:
            // An empty playlist leaves the machine stopped, which keeps PLAYING_PLAYLIST's
            // non-empty rule.
            if (fsm.ctx.playlist.Empty()) return {StateTag::STOPPED};
            fsm.StartTrack(fsm.ctx.playlist.Current());
            return {StateTag::PLAYING_PLAYLIST};
        case EventTag::START_AMBIENCE:
            // The base volume applies here as on every other path to the ambience.
            fsm.ctx.audio->SetVolume(event.sound_id, fsm.ctx.ambience_volume * fsm.ctx.ambience_base_volume);
            fsm.ctx.audio->CancelScheduledStop(event.sound_id);
            fsm.ctx.audio->Fade(event.sound_id, 0.0f, 1.0f, FADE_MS);
            // Unlike the other ways into ambience, this one restarts it from the beginning.
            fsm.ctx.audio->SeekToStart(event.sound_id);
            fsm.ctx.audio->Start(event.sound_id);
            return {StateTag::PLAYING_AMBIENCE};
        default:
            return {StateTag::STOPPED};
    }
}

AudioFSM::Next AudioFSM::OnPlayingPlaylist(AudioFSM& fsm, const AudioEvent& event) {
    // Every way into this state checks for a non-empty list, and UPDATE_PLAYLIST to an empty one
    // leaves for STOPPED.
    QM_ASSERT(!fsm.ctx.playlist.Empty());
    MusicPlaylist& playlist = fsm.ctx.playlist;
    switch (event.tag) {
        case EventTag::PLAY_TRACK:
            fsm.FadeOut(playlist.Current());
            fsm.StartTrack(event.sound_id);
            // The track id goes back to Dispatch, which keeps it as m_track for PLAYING_TRACK.
            return {StateTag::PLAYING_TRACK, event.sound_id};
        case EventTag::START_PLAYLIST:
            fsm.StartTrack(playlist.Current());
            return {StateTag::PLAYING_PLAYLIST};
        case EventTag::START_AMBIENCE:
            fsm.FadeOut(playlist.Current());
            fsm.StartAmbience(event.sound_id);
            return {StateTag::PLAYING_AMBIENCE};
        case EventTag::STOP_PLAYLIST:
            fsm.FadeOut(playlist.Current());
            return {StateTag::STOPPED};
        case EventTag::PLAYLIST_TRACK_DONE:
            // The finished track is stopped at once; the next one follows unless an ambience is
            // known, which then takes over without advancing the list, so PLAY_NEXT_TRACK advances
            // it later.
            fsm.StopNow(playlist.Current());
            if (fsm.ctx.ambience_id == -1) {
                fsm.StartTrack(playlist.Next());
                return {StateTag::PLAYING_PLAYLIST};
            }
            fsm.StartAmbience(static_cast<u32>(fsm.ctx.ambience_id));
            return {StateTag::PLAYING_AMBIENCE};
        case EventTag::UPDATE_PLAYLIST:
            // The new list starts from the next poll, which finds its current track silent.
            fsm.FadeOut(playlist.Current());
            return {event.new_playlist->Empty() ? StateTag::STOPPED : StateTag::PLAYING_PLAYLIST};
        case EventTag::SET_MUSIC_VOLUME:
            // Applied to the current track now; Dispatch stores it for the tracks StartTrack
            // starts later.
            fsm.ctx.audio->SetVolume(playlist.Current(), event.value);
            return {StateTag::PLAYING_PLAYLIST};
        default:
            // Ambience volume events reach the stored ambience even while music plays; anything
            // else leaves everything unchanged.
            fsm.SetAmbienceVolumes(event);
            return {StateTag::PLAYING_PLAYLIST};
    }
}

AudioFSM::Next AudioFSM::OnPlayingAmbience(AudioFSM& fsm, const AudioEvent& event) {
    // Valid here: this state is only entered with an ambience id, recorded by Dispatch after
    // START_AMBIENCE.
    const u32 amb = static_cast<u32>(fsm.ctx.ambience_id);
    MusicPlaylist& playlist = fsm.ctx.playlist;
    switch (event.tag) {
        case EventTag::PLAY_TRACK:
            fsm.FadeOut(amb);
            fsm.StartTrack(event.sound_id);
            return {StateTag::PLAYING_TRACK, event.sound_id};
        // Posted by PollPlayingAmbience once the music has been silent long enough; this path
        // advances the playlist, while START_PLAYLIST resumes its current track.
        case EventTag::PLAY_NEXT_TRACK:
            if (playlist.Empty()) return {StateTag::PLAYING_AMBIENCE};
            fsm.FadeOut(amb);
            fsm.StartTrack(playlist.Next());
            return {StateTag::PLAYING_PLAYLIST};
        case EventTag::START_PLAYLIST:
            if (playlist.Empty()) return {StateTag::PLAYING_AMBIENCE};
            fsm.FadeOut(amb);
            fsm.StartTrack(playlist.Current());
            return {StateTag::PLAYING_PLAYLIST};
        case EventTag::STOP_AMBIENCE:
        // Both fade the ambience out; REMOVE_AMBIENCE also makes Dispatch forget its id, so
        // finished music no longer returns to it.
        case EventTag::REMOVE_AMBIENCE:
            fsm.FadeOut(amb);
            return {StateTag::STOPPED};
        default:
            fsm.SetAmbienceVolumes(event);
            return {StateTag::PLAYING_AMBIENCE};
    }
}

AudioFSM::Next AudioFSM::OnPlayingTrack(AudioFSM& fsm, const AudioEvent& event) {
    // m_track was set by Dispatch when this state was entered.
    const u32 track = fsm.m_track;
    switch (event.tag) {
        case EventTag::PLAY_TRACK:
            // The newer event is the one that matters now: a battle that ends while its start horn
            // still sounds plays its result.
            fsm.FadeOut(track);
            fsm.StartTrack(event.sound_id);
            return {StateTag::PLAYING_TRACK, event.sound_id};
        case EventTag::START_PLAYLIST:
            // With nothing to play the track carries on.
            if (fsm.ctx.playlist.Empty()) return {StateTag::PLAYING_TRACK, track};
            fsm.FadeOut(track);
            fsm.StartTrack(fsm.ctx.playlist.Current());
            return {StateTag::PLAYING_PLAYLIST};
        case EventTag::START_AMBIENCE:
            fsm.FadeOut(track);
            fsm.StartAmbience(event.sound_id);
            return {StateTag::PLAYING_AMBIENCE};
        // Unlike TRACK_DONE, stopping by hand does not stamp music_end_ms.
        case EventTag::STOP_TRACK:
            fsm.FadeOut(track);
            return {StateTag::STOPPED};
        case EventTag::TRACK_DONE:
            fsm.StopNow(track);
            // A finished track returns to the known ambience, or else to silence.
            if (fsm.ctx.ambience_id == -1) return {StateTag::STOPPED};
            fsm.StartAmbience(static_cast<u32>(fsm.ctx.ambience_id));
            return {StateTag::PLAYING_AMBIENCE};
        case EventTag::SET_MUSIC_VOLUME:
            fsm.ctx.audio->SetVolume(track, event.value);
            return {StateTag::PLAYING_TRACK, track};
        default:
            fsm.SetAmbienceVolumes(event);
            return {StateTag::PLAYING_TRACK, track};
    }
}

// ---------------------------------------------------------------------------------------------
// Polls
// ---------------------------------------------------------------------------------------------

AudioEvent AudioFSM::PollPlayingPlaylist(AudioFSM& fsm) {
    QM_ASSERT(!fsm.ctx.playlist.Empty());
    // A track that stopped by any means, not only by reaching its end, counts as done.
    const u32 current = fsm.ctx.playlist.Current();
    if (fsm.ctx.audio->AtEnd(current) || !fsm.ctx.audio->IsPlaying(current))
        return AudioEvent::Of(EventTag::PLAYLIST_TRACK_DONE);
    return AudioEvent::Of(EventTag::NOP);
}

AudioEvent AudioFSM::PollPlayingAmbience(AudioFSM& fsm) {
    // Unsigned on purpose: the clock never runs backwards, so a wrap cannot come from a real run.
    const u64 silent_ms = fsm.ctx.audio->GetTimeMs() - fsm.ctx.music_end_ms;
    if (!fsm.ctx.playlist.Empty() && silent_ms > AMBIENCE_BEFORE_MUSIC_MS) return AudioEvent::Of(EventTag::PLAY_NEXT_TRACK);
    return AudioEvent::Of(EventTag::NOP);
}

AudioEvent AudioFSM::PollPlayingTrack(AudioFSM& fsm) {
    if (fsm.ctx.audio->AtEnd(fsm.m_track) || !fsm.ctx.audio->IsPlaying(fsm.m_track))
        return AudioEvent::Of(EventTag::TRACK_DONE);
    return AudioEvent::Of(EventTag::NOP);
}

// Only picks the event for the current state; it does not dispatch it, and STOPPED has nothing to
// watch.
AudioEvent AudioFSM::Poll() {
    switch (m_state_tag) {
        case StateTag::PLAYING_PLAYLIST: return PollPlayingPlaylist(*this);
        case StateTag::PLAYING_AMBIENCE: return PollPlayingAmbience(*this);
        case StateTag::PLAYING_TRACK: return PollPlayingTrack(*this);
        case StateTag::STOPPED: break;
    }
    return AudioEvent::Of(EventTag::NOP);
}

// ---------------------------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------------------------

void AudioFSM::Dispatch(const AudioEvent& event) {
    // A state value outside the four leaves the state and track unchanged.
    Next next{m_state_tag, m_track};
    switch (m_state_tag) {
        case StateTag::STOPPED: next = OnStopped(*this, event); break;
        case StateTag::PLAYING_PLAYLIST: next = OnPlayingPlaylist(*this, event); break;
        case StateTag::PLAYING_AMBIENCE: next = OnPlayingAmbience(*this, event); break;
        case StateTag::PLAYING_TRACK: next = OnPlayingTrack(*this, event); break;
    }
    m_state_tag = next.tag;
    // m_track is only replaced when entering or staying in PLAYING_TRACK; in other states it keeps
    // its last value, which only OnPlayingTrack reads.
    if (next.tag == StateTag::PLAYING_TRACK) m_track = next.track;

    // The handler saw the context as it was before the event.
    switch (event.tag) {
        case EventTag::START_AMBIENCE: ctx.ambience_id = static_cast<i32>(event.sound_id); break;
        case EventTag::STOP_PLAYLIST:
        case EventTag::TRACK_DONE:
        // These three mark the end of music; PollPlayingAmbience measures the silence from this
        // stamp.
        case EventTag::PLAYLIST_TRACK_DONE: ctx.music_end_ms = ctx.audio->GetTimeMs(); break;
        // The playlist is copied, so the caller's list can change afterwards without effect.
        case EventTag::UPDATE_PLAYLIST: ctx.playlist = *event.new_playlist; break;
        case EventTag::REMOVE_AMBIENCE: ctx.ambience_id = -1; break;
        // The handler above already applied these values where a sound needed them; here they
        // become the context later actions read.
        case EventTag::SET_MUSIC_VOLUME: ctx.music_volume = event.value; break;
        case EventTag::SET_AMBIENCE: ctx.ambience_volume = event.value; break;
        case EventTag::SET_AMBIENCE_BASE_VOLUME: ctx.ambience_base_volume = event.value; break;
        default: break;
    }
}
