#pragma once
// The one way to fill an instance buffer: records are written straight into mapped GPU memory
// (the previous content invalidated), with storage that grows to the exact need and shrinks only
// when less than half of it is needed, so a steady count never reallocates.
//
//   FillInstances(buffer, n, [&](std::span<ArrowInstance> out) { ...; return written; });
//
// The writer gets room for n records and returns how many it wrote (count = that, at most n).
// Sprite owners whose sheets vary per sprite use FillSpriteBatch / FillSpriteBatchList, which
// hand out texture slots and start a new batch when a 17th texture is needed. Every owner fills
// through these: records go straight into the mapped memory, never through a list of their own.
#include <concepts>
#include <span>

#include "Engine/Types.h"
#include "Renderer/InstanceBuffers.h"

// The storage size (bytes) to use for `need` bytes when `capacity` bytes are allocated: `need`
// when the storage is too small or more than twice too large, else `capacity` (kept).
u64 InstanceStorageSize(u64 capacity, u64 need);

struct FillResult {
    u32 written = 0;
    bool mapped = false;  // false when nothing was wanted or the storage could not be mapped
};

// The GL half of the protocol; FillInstances below is the way to use it.
class InstanceBufferFill {
public:
    // Binds, resizes by InstanceStorageSize, maps; count = 0. Null when wanted is 0 (no GL call)
    // or when mapping fails.
    static void* Begin(InstanceBuffer& buffer, u64 wanted);
    // Sets count (when mapped), unmaps (logging a failed unmap) and unbinds.
    static void End(InstanceBuffer& buffer, bool mapped, u32 written);
};

template <class Buffer, class Writer>
FillResult FillInstances(Buffer& buffer, u64 wanted, Writer&& write) {
    using Record = typename Buffer::Record;
    void* memory = InstanceBufferFill::Begin(buffer, wanted);
    if (wanted == 0) return {};
    FillResult result;
    if (memory) {
        result.mapped = true;
        const u64 written = write(std::span<Record>(static_cast<Record*>(memory), wanted));
        result.written = static_cast<u32>(written < wanted ? written : wanted);
    }
    InstanceBufferFill::End(buffer, result.mapped, result.written);
    return result;
}

// One sprite to place: its record (texture_slot is filled in) and its sheet.
struct SpriteDraw {
    SpriteInstance instance{};
    SpriteTexture texture{};
};

// Sprite sources come in two shapes, filled by the same protocol:
//   - a callable `bool next(SpriteDraw&)`, giving whole sprites (false when there are no more);
//   - a cursor with `bool Next(SpriteTexture&)`, which moves to the next sprite and gives its sheet's
//     texture (false when there are no more), and `void Write(SpriteInstance&)`, which writes the
//     current sprite's record straight into the buffer (the fill then sets its texture_slot).
// A cursor writes each record once, where it belongs; the agents' pass, tens of thousands of sprites
// a frame, is one. A record built elsewhere and copied in is read back right after being stored,
// which stalled the copy for as long as the rest of that pass took.
template <class Source>
concept SpriteCursor = requires(Source& source, SpriteTexture& texture, SpriteInstance& record) {
    { source.Next(texture) } -> std::same_as<bool>;
    source.Write(record);
};

namespace fill_detail {
// A whole-sprite callable seen as a cursor.
template <class Callable>
struct DrawCursor {
    Callable& next;
    SpriteDraw draw{};

    bool Next(SpriteTexture& texture) {
        if (!next(draw)) return false;
        texture = draw.texture;
        return true;
    }
    void Write(SpriteInstance& record) const { record = draw.instance; }
};

// The source itself when it is a cursor; else a cursor over it.
template <class Source>
decltype(auto) AsCursor(Source& source) {
    if constexpr (SpriteCursor<Source>) {
        return (source);
    } else {
        return DrawCursor<Source>{source};
    }
}

// A pass over a sprite source: the sprite that found its batch full stays current for the next one.
struct SpritePass {
    SpriteTexture texture{};  // the current sprite's
    bool has_current = false;
    bool exhausted = false;
};

// Writes sprites into `out` until the batch needs a 17th texture, the room runs out or the source
// is exhausted; returns the number written. Neighbouring sprites mostly share a sheet (the soldiers
// of a division), so the last texture's slot is kept at hand rather than asked of the batch again.
template <class Cursor>
u64 WriteSprites(SpriteInstanceBatch& batch, std::span<SpriteInstance> out, SpritePass& pass, Cursor& cursor) {
    u64 k = 0;
    u32 last_texture = 0;
    u32 last_slot = 0;  // texture 0 always has slot 0
    while (k < out.size()) {
        if (!pass.has_current) {
            if (!cursor.Next(pass.texture)) {
                pass.exhausted = true;
                break;
            }
            pass.has_current = true;
        }
        if (pass.texture.texture != last_texture) {
            const u32 slot = batch.AddTexture(pass.texture);
            if (slot == SpriteInstanceBatch::BATCH_FULL) break;
            last_texture = pass.texture.texture;
            last_slot = slot;
        }
        cursor.Write(out[k]);
        out[k].texture_slot = last_slot;
        ++k;
        pass.has_current = false;
    }
    return k;
}
}  // namespace fill_detail

// Fills one batch afresh from a sprite source (above), giving each sprite the slot of its texture.
// The batch ends before the first sprite that would need a 17th texture; that sprite and the rest
// are not drawn by this batch.
template <class Source>
FillResult FillSpriteBatch(SpriteInstanceBatch& batch, u64 wanted, Source&& source) {
    batch.ClearTextures();
    fill_detail::SpritePass pass;
    auto&& cursor = fill_detail::AsCursor(source);
    return FillInstances(batch, wanted, [&](std::span<SpriteInstance> out) {
        return fill_detail::WriteSprites(batch, out, pass, cursor);
    });
}

// Fills the leading batches of a list with up to `wanted` sprites: when a batch needs a 17th
// texture, the sprite opens the next batch (appended when the list has no more). A batch that
// cannot be mapped is skipped for a fresh one, once; a second failure in a row ends the pass.
// Sets used to the number of batches filled and returns the number of sprites written.
template <class Source>
u64 FillSpriteBatchList(SpriteBatchList& list, u64 wanted, Source&& source) {
    fill_detail::SpritePass pass;
    auto&& cursor = fill_detail::AsCursor(source);
    u64 total = 0;
    u64 used = 0;
    int failed_maps = 0;
    while (total < wanted && !pass.exhausted) {
        SpriteInstanceBatch& batch = list.Acquire(used);
        batch.ClearTextures();
        const FillResult result = FillInstances(batch, wanted - total, [&](std::span<SpriteInstance> out) {
            return fill_detail::WriteSprites(batch, out, pass, cursor);
        });
        ++used;
        if (!result.mapped) {
            if (++failed_maps >= 2) break;
            continue;
        }
        failed_maps = 0;
        total += result.written;
    }
    list.SetUsed(used);
    return total;
}
