// Sections, in order: the split order and the limits; the hint; the scans for misplaced points; the
// heap that settles uneven sides; the fallback for input out of place; short ranges; SelectMedian.
#include "Simulation/FieldSim/Server/KdTreeMedian.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Engine/Parallel.h"

namespace kdtree {

namespace {

using node = KdTree::node;

// Written without branches: the passes below compare every point of a range with one pivot, and
// which way a comparison goes is the data's business, not the branch predictor's.
template <int Axis>
bool Less(const node& a, const node& b)
{
    const float a0 = Axis == 0 ? a.x : a.y;
    const float b0 = Axis == 0 ? b.x : b.y;
    const float a1 = Axis == 0 ? a.y : a.x;
    const float b1 = Axis == 0 ? b.y : b.x;
    return (a0 < b0) | ((a0 == b0) & (a1 < b1));
}

template <int Axis>
struct LessOn {
    bool operator()(const node& a, const node& b) const { return Less<Axis>(a, b); }
};
template <int Axis>
struct GreaterOn {
    bool operator()(const node& a, const node& b) const { return Less<Axis>(b, a); }
};

// Ranges this short (and longer than SORTED_RANGE) go straight to std::nth_element.
constexpr u64 SHORT_RANGE = 8;
// How far on either side of m the hinted point is looked for: deaths since the last build shift the
// points of a range by a few places.
constexpr u64 HINT_REACH = 64;
// Points sampled to bracket the median when the input is not nearly in place.
constexpr u64 SAMPLES = 33;
// Beyond this many points moved across m, the heap of the fix-up costs more than a plain selection.
constexpr u64 EXCESS_LIMIT = 64;
// Misplaced points per side beyond which the input counts as unordered.
u64 MisplacedLimit(u64 count) { return std::max<u64>(EXCESS_LIMIT, count / 32); }
// Ranges this long spread their scans over the workers: the top levels of a build, whose selections
// everything below them waits for.
constexpr u64 PARALLEL_RANGE = 16384;
constexpr std::size_t BLOCK = 4096;

// Index buffers of a selection.
struct Scratch {
    std::vector<node> copy;
    std::vector<u32> low;  // positions before m holding a point greater than the pivot
    std::vector<u32> high; // positions after m holding a point less than the pivot
    std::vector<u32> kept;
    std::vector<u32> incoming;
    std::vector<u32> outgoing;
    std::vector<u32> block_kept;
    std::vector<u64> block_count;
};

// The buffers of one thread, kept from build to build so that a steady tick allocates nothing here.
// Only a selection that waits for nothing may use them: a thread that waits for a parallel loop may
// run another build task meanwhile, whose selection would take the same buffers.
Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

void PlaceHint(node* p, u64 n, u64 m, u32 hint)
{
    const u64 reach = std::min(HINT_REACH, std::max(m, n - 1 - m));
    for (u64 d = 0; d <= reach; ++d) {
        if (d <= m && p[m - d].id == hint) {
            std::swap(p[m - d], p[m]);
            return;
        }
        if (m + d < n && p[m + d].id == hint) {
            std::swap(p[m + d], p[m]);
            return;
        }
    }
}

// Points a scan tests at a time before it looks at any one of them: nearly every run of a nearly
// ordered range holds none to collect.
constexpr u64 RUN = 16;

// Whether a point is misplaced against the pivot: above it when it stands before m, below it after m.
template <int Axis, bool Above>
bool Misplaced(const node& q, const node& pivot)
{
    return Above ? Less<Axis>(pivot, q) : Less<Axis>(q, pivot);
}

// Whether any of the RUN points from q is misplaced against the pivot. With SSE2 four points are
// tested at once, their x and y gathered from the nodes; the packed compares answer as the scalar ones.
template <int Axis, bool Above>
bool AnyInRun(const node* q, const node& pivot)
{
#if defined(__SSE2__)
    static_assert(sizeof(node) == 3 * sizeof(float));
    const __m128 k0 = _mm_set1_ps(Axis == 0 ? pivot.x : pivot.y);
    const __m128 k1 = _mm_set1_ps(Axis == 0 ? pivot.y : pivot.x);
    __m128 any = _mm_setzero_ps();
    for (u64 g = 0; g < RUN; g += 4) {
        const float* f = &q[g].x;
        const __m128 v0 = _mm_loadu_ps(f);     // x0 y0 i0 x1
        const __m128 v1 = _mm_loadu_ps(f + 4); // y1 i1 x2 y2
        const __m128 v2 = _mm_loadu_ps(f + 8); // i2 x3 y3 i3
        const __m128 xs = _mm_shuffle_ps(v0, _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
        const __m128 ys = _mm_shuffle_ps(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 0, 1, 1)),
                                         _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 a0 = Axis == 0 ? xs : ys;
        const __m128 a1 = Axis == 0 ? ys : xs;
        const __m128 misplaced =
            Above ? _mm_or_ps(_mm_cmplt_ps(k0, a0), _mm_and_ps(_mm_cmpeq_ps(k0, a0), _mm_cmplt_ps(k1, a1)))
                  : _mm_or_ps(_mm_cmplt_ps(a0, k0), _mm_and_ps(_mm_cmpeq_ps(a0, k0), _mm_cmplt_ps(a1, k1)));
        any = _mm_or_ps(any, misplaced);
    }
    return _mm_movemask_ps(any) != 0;
#else
    bool any = false;
    for (u64 k = 0; k < RUN; ++k) any |= Misplaced<Axis, Above>(q[k], pivot);
    return any;
#endif
}

// Calls put(i) for every position in [begin, end) holding a point misplaced against the pivot, in
// order, until put answers false; false then.
template <int Axis, bool Above, class Put>
bool ForEachMisplaced(const node* p, u64 begin, u64 end, const node& pivot, const Put& put)
{
    auto each = [&](u64 from, u64 to) {
        for (u64 i = from; i < to; ++i)
            if (Misplaced<Axis, Above>(p[i], pivot) && !put(i)) return false;
        return true;
    };
    u64 i = begin;
    for (; end - i >= RUN; i += RUN)
        if (AnyInRun<Axis, Above>(p + i, pivot) && !each(i, i + RUN)) return false;
    return each(i, end);
}

// The positions in [begin, end) holding a point misplaced against the pivot, in order; false once
// there are more than limit.
template <int Axis, bool Above>
bool Collect(std::vector<u32>& out, const node* p, u64 begin, u64 end, u64 limit, const node& pivot)
{
    out.clear();
    return ForEachMisplaced<Axis, Above>(p, begin, end, pivot, [&](u64 i) {
        if (out.size() == limit) return false;
        out.push_back(static_cast<u32>(i));
        return true;
    });
}

// Into s.low the positions before m holding a point greater than the pivot at m, into s.high those
// after m holding a smaller one, both ascending; false when a side has more than limit. A long range
// is scanned by the workers block by block, each block's positions in its own part of one buffer.
template <int Axis>
bool CollectMisplaced(const node* p, u64 n, u64 m, u64 limit, Scratch& s)
{
    const node pivot = p[m];
    if (m < PARALLEL_RANGE)
        return Collect<Axis, true>(s.low, p, 0, m, limit, pivot) && Collect<Axis, false>(s.high, p, m + 1, n, limit, pivot);
    const auto found = std::make_unique_for_overwrite<u32[]>(n);
    const std::size_t blocks = (n + BLOCK - 1) / BLOCK;
    s.block_count.resize(blocks);
    parallel::ParallelFor(blocks, [&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b) {
            const u64 begin = b * BLOCK;
            const u64 end = std::min<u64>(n, begin + BLOCK);
            u64 count = 0;
            const auto put = [&](u64 i) {
                found[begin + count++] = static_cast<u32>(i);
                return true;
            };
            if (begin < m) ForEachMisplaced<Axis, true>(p, begin, std::min(end, m), pivot, put);
            if (end > m + 1) ForEachMisplaced<Axis, false>(p, std::max(begin, m + 1), end, pivot, put);
            s.block_count[b] = count;
        }
    });
    s.low.clear();
    s.high.clear();
    for (std::size_t b = 0; b < blocks; ++b)
        for (u64 k = 0; k < s.block_count[b]; ++k) {
            const u32 i = found[b * BLOCK + k];
            (i < m ? s.low : s.high).push_back(i);
        }
    return s.low.size() <= limit && s.high.size() <= limit;
}

// Positions ranked by `Before` on their points, then by place: equal points rank by position, so no
// two positions tie and the first few of any set are one and the same set however they are found.
template <class Before>
struct Ranked {
    const node* p;
    bool operator()(u32 a, u32 b) const { return Before{}(p[a], p[b]) || (!Before{}(p[b], p[a]) && a < b); }
};

// A bounded heap in the caller's storage that keeps the `size` first positions offered, in Ranked order.
template <class Before>
class Keeper {
public:
    Keeper(u32* heap, u64 size, const node* p) : m_heap(heap), m_size(size), m_rank{p} {}

    // Most offers lose to the kept position ranked last, which stays at hand for that test.
    void Offer(u32 i)
    {
        if (m_count == m_size && !Beats(i, m_last, m_heap[0])) return;
        Take(i);
    }
    // Offer of every position in [begin, end), in order. The runs that lose to the last kept are
    // skipped in a loop of their own, with that position held in registers.
    void OfferRange(u64 begin, u64 end)
    {
        for (u64 i = begin; i < end; ++i) {
            if (m_count == m_size) {
                const node last = m_last;
                const u32 last_at = m_heap[0];
                while (i < end && !Beats(static_cast<u32>(i), last, last_at)) ++i;
                if (i == end) return;
            }
            Take(static_cast<u32>(i));
        }
    }
    u64 Count() const { return m_count; }

private:
    // Whether position i ranks before the position last_at, which holds the point last.
    bool Beats(u32 i, const node& last, u32 last_at) const
    {
        const node& q = m_rank.p[i];
        return Before{}(q, last) || (!Before{}(last, q) && i < last_at);
    }

    void Take(u32 i)
    {
        if (m_count == m_size) {
            std::pop_heap(m_heap, m_heap + m_count, m_rank);
            --m_count;
        }
        m_heap[m_count++] = i;
        std::push_heap(m_heap, m_heap + m_count, m_rank);
        m_last = m_rank.p[m_heap[0]];
    }

    u32* m_heap;
    u64 m_size;
    u64 m_count = 0;
    Ranked<Before> m_rank;
    node m_last{};
};

// The `slots.size()` first, in Ranked order, of the positions in `slots` and in [begin, end), into
// s.kept. A long range is kept block by block in parallel, and the blocks' picks are offered again.
template <class Before>
void KeepFirst(const node* p, std::span<const u32> slots, u64 begin, u64 end, Scratch& s)
{
    const u64 size = slots.size();
    s.kept.resize(size);
    Keeper<Before> keep(s.kept.data(), size, p);
    for (const u32 i : slots) keep.Offer(i);
    if (end - begin < PARALLEL_RANGE) {
        keep.OfferRange(begin, end);
        return;
    }
    const std::size_t blocks = (end - begin + BLOCK - 1) / BLOCK;
    s.block_kept.resize(blocks * size);
    s.block_count.resize(blocks);
    parallel::ParallelFor(blocks, [&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b) {
            Keeper<Before> block(s.block_kept.data() + b * size, size, p);
            block.OfferRange(begin + b * BLOCK, std::min<u64>(end, begin + (b + 1) * BLOCK));
            s.block_count[b] = block.Count();
        }
    });
    for (std::size_t b = 0; b < blocks; ++b)
        for (u64 k = 0; k < s.block_count[b]; ++k) keep.Offer(s.block_kept[b * size + k]);
}

// The points at the positions `kept` move into the positions `slots` (as many of each; both ascending
// once `kept` is sorted); the points they displace go where the kept ones were.
void MoveInto(node* p, std::vector<u32>& kept, std::span<const u32> slots, Scratch& s)
{
    std::sort(kept.begin(), kept.end());
    s.incoming.clear();
    s.outgoing.clear();
    std::set_difference(kept.begin(), kept.end(), slots.begin(), slots.end(), std::back_inserter(s.incoming));
    std::set_difference(slots.begin(), slots.end(), kept.begin(), kept.end(), std::back_inserter(s.outgoing));
    for (std::size_t k = 0; k < s.incoming.size(); ++k) std::swap(p[s.incoming[k]], p[s.outgoing[k]]);
}

// The two sides were not even, and `slots` (on one side of m) still hold points that belong across
// the median. With Before = LessOn (the slots lie before m, holding points greater than the pivot), the
// median lies above the pivot: the |slots| smallest of those points and of everything after m
// ([begin, end)) take the slots, and the largest of them becomes the median at m, while the pivot, below
// all of them, takes its slot. With Before = GreaterOn it is the mirror image: slots after m, the
// largest of them and of everything before m, the smallest of those at m.
template <class Before>
void Settle(node* p, u64 m, std::span<const u32> slots, u64 begin, u64 end, Scratch& s)
{
    KeepFirst<Before>(p, slots, begin, end, s);
    MoveInto(p, s.kept, slots, s);
    u32 median = slots[0];
    for (const u32 i : slots)
        if (Before{}(p[median], p[i])) median = i;
    std::swap(p[median], p[m]);
}

// Partitions around the point at m by swapping the points that sit on the wrong side of it, then
// settles the few left over when the two sides were not even. False, with the points untouched, when
// too many are out of place.
template <int Axis>
bool FixAround(node* p, u64 n, u64 m, Scratch& s)
{
    if (!CollectMisplaced<Axis>(p, n, m, MisplacedLimit(n), s)) return false;
    const u64 a = s.low.size();
    const u64 b = s.high.size();
    if ((a > b ? a - b : b - a) > EXCESS_LIMIT) return false;

    const u64 pairs = std::min(a, b);
    for (u64 k = 0; k < pairs; ++k) std::swap(p[s.low[k]], p[s.high[k]]);
    if (a > b) Settle<LessOn<Axis>>(p, m, std::span<const u32>(s.low).subspan(b), m + 1, n, s);
    if (b > a) Settle<GreaterOn<Axis>>(p, m, std::span<const u32>(s.high).subspan(a), 0, m, s);
    return true;
}

// For input out of place: two sampled points bracket the median; a stable three-way partition around
// them keeps each part in its input order (the subtrees below still find their points nearly in place)
// and leaves a narrow band to select from. False, with the points untouched, when the bracket misses.
template <int Axis>
bool SelectInBracket(node* p, u64 n, u64 m, Scratch& s)
{
    node sample[SAMPLES];
    for (u64 k = 0; k < SAMPLES; ++k) sample[k] = p[(2 * k + 1) * n / (2 * SAMPLES)];
    std::sort(sample, sample + SAMPLES, LessOn<Axis>{});
    const u64 centre = m * SAMPLES / n;
    const node lo = sample[centre >= 2 ? centre - 2 : 0];
    const node hi = sample[std::min<u64>(centre + 2, SAMPLES - 1)];
    u64 below = 0, above = 0;
    for (u64 i = 0; i < n; ++i) {
        below += Less<Axis>(p[i], lo) ? 1 : 0;
        above += Less<Axis>(hi, p[i]) ? 1 : 0;
    }
    if (m < below || m >= n - above) return false;

    s.copy.assign(p, p + n);
    u64 low_end = 0, band_end = below, high_end = n - above;
    for (const node& q : s.copy) {
        if (Less<Axis>(q, lo)) {
            p[low_end++] = q;
        } else if (Less<Axis>(hi, q)) {
            p[high_end++] = q;
        } else {
            p[band_end++] = q;
        }
    }
    std::nth_element(p + below, p + m, p + (n - above), LessOn<Axis>{});
    return true;
}

// Stable: equal points keep their order, as std::nth_element leaves them in a range this short.
template <int Axis>
void InsertionSort(node* p, u64 n)
{
    for (u64 i = 1; i < n; ++i)
        for (u64 k = i; k > 0 && Less<Axis>(p[k], p[k - 1]); --k) std::swap(p[k], p[k - 1]);
}

template <int Axis>
bool SelectNearlyInPlace(node* p, u64 n, u64 m, Scratch& s)
{
    return FixAround<Axis>(p, n, m, s) || SelectInBracket<Axis>(p, n, m, s);
}

template <int Axis>
void Select(node* p, u64 n, u64 m, u32 hint)
{
    if (n <= SORTED_RANGE) {
        InsertionSort<Axis>(p, n);
        return;
    }
    if (n > SHORT_RANGE) {
        PlaceHint(p, n, m, hint);
        if (n < PARALLEL_RANGE) {
            if (SelectNearlyInPlace<Axis>(p, n, m, ThreadScratch())) return;
        } else {
            // A long range waits for parallel loops, so it brings its own buffers.
            Scratch own;
            if (SelectNearlyInPlace<Axis>(p, n, m, own)) return;
        }
    }
    std::nth_element(p, p + m, p + n, LessOn<Axis>{});
}

} // namespace

void SortShort(KdTree::node* points, u64 count, int axis)
{
    if (axis == 0) {
        InsertionSort<0>(points, count);
    } else {
        InsertionSort<1>(points, count);
    }
}

void SelectMedian(KdTree::node* points, u64 count, u64 m, int axis, u32 hint)
{
    if (axis == 0) {
        Select<0>(points, count, m, hint);
    } else {
        Select<1>(points, count, m, hint);
    }
}

} // namespace kdtree
