#include "Simulation/FieldSim/Server/KdTreeCells.h"

#include <cstddef>

#include "Engine/Parallel.h"

namespace {
// Depth of the subtrees that Build's walk hands to workers: 256 of them, and the nodes above.
constexpr u64 SPLIT_DEPTH = 8;
constexpr u64 FIRST_SPLIT = (u64{1} << SPLIT_DEPTH) - 1;
} // namespace

void KdTreeCells::Build(const KdTree& tree)
{
    m_built = false;
    m_tree_generation = tree.Generation();
    const auto nodes = tree.Nodes();
    if (nodes.size() > u64{0xFFFFFFFFu}) return; // node numbers are kept in 32 bits

    // The nodes the walk reaches, each task walking one subtree: the first takes the levels above.
    const float far = EXTENT + m_cell;
    m_found.resize(FIRST_SPLIT + 2);
    parallel::ParallelFor(m_found.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) {
            std::vector<Entry>& found = m_found[i];
            found.clear();
            auto file = [&](const KdTree::node& n) {
                if (std::abs(n.x) <= far && std::abs(n.y) <= far)
                    found.push_back({n, static_cast<u32>(&n - nodes.data())});
            };
            if (i == 0) {
                tree.Walk([&](const KdTree::node& n, u64 depth) {
                    file(n);
                    const bool deeper = depth + 1 < SPLIT_DEPTH;
                    return KdTree::Descend{deeper, deeper};
                });
                continue;
            }
            const u64 root = FIRST_SPLIT + i - 1;
            if (!tree.Reaches(root, [](const KdTree::node&, u64) { return KdTree::Descend{true, true}; })) continue;
            tree.WalkFrom(root, SPLIT_DEPTH, [&](const KdTree::node& n, u64) {
                file(n);
                return KdTree::Descend{true, true};
            });
        }
    });

    // A counting sort by bucket in two rounds, each worker writing only its own counts and places: by
    // band of rows first (each walked subtree counts and places its own nodes), then within each band.
    // The order within a bucket is the walk's, whatever the split over workers.
    const std::size_t chunks = m_found.size();
    std::size_t total = 0;
    for (const auto& found : m_found) total += found.size();
    // About two buckets a node, so that few cells share one.
    const u32 bits = std::max(4u, static_cast<u32>(std::bit_width(total)) + 1);
    m_column_bits = (bits + 1) / 2;
    m_column_mask = (u32{1} << m_column_bits) - 1;
    m_row_mask = (u32{1} << (bits - m_column_bits)) - 1;
    const std::size_t buckets = std::size_t{1} << bits;
    const u32 band_bits = std::min(BAND_BITS, bits - m_column_bits);
    const u32 band_shift = bits - band_bits; // a bucket's band: its top bits
    const std::size_t bands = std::size_t{1} << band_bits;

    m_bucket_of.resize(chunks);
    m_places.assign(chunks * bands, 0);
    parallel::ParallelFor(chunks, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c != end; ++c) {
            std::vector<u32>& bucket_of = m_bucket_of[c];
            bucket_of.clear();
            for (const Entry& e : m_found[c]) {
                const u32 bucket = Bucket(CellOf(e.node.x), CellOf(e.node.y));
                bucket_of.push_back(bucket);
                ++m_places[c * bands + (bucket >> band_shift)];
            }
        }
    });
    // Per band, then per subtree: the first place of the subtree's nodes of that band.
    m_band_start.resize(bands + 1);
    u32 sum = 0;
    for (std::size_t band = 0; band < bands; ++band) {
        m_band_start[band] = sum;
        for (std::size_t c = 0; c < chunks; ++c) {
            const u32 count = m_places[c * bands + band];
            m_places[c * bands + band] = sum;
            sum += count;
        }
    }
    m_band_start[bands] = sum;
    m_by_band.resize(total);
    parallel::ParallelFor(chunks, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c != end; ++c)
            for (std::size_t i = 0; i < m_found[c].size(); ++i) {
                const u32 bucket = m_bucket_of[c][i];
                m_by_band[m_places[c * bands + (bucket >> band_shift)]++] = {m_found[c][i], bucket};
            }
    });

    m_start.resize(buckets + 1);
    m_entries.resize(total);
    const std::size_t band_buckets = std::size_t{1} << band_shift;
    parallel::ParallelFor(bands, [&](std::size_t begin, std::size_t end) {
        for (std::size_t band = begin; band != end; ++band) {
            u32* const start = m_start.data() + band * band_buckets;
            std::fill_n(start, band_buckets, 0);
            const u32 first = m_band_start[band];
            const u32 last = m_band_start[band + 1];
            for (u32 i = first; i != last; ++i) ++start[m_by_band[i].bucket & (band_buckets - 1)];
            u32 place = first;
            for (std::size_t b = 0; b < band_buckets; ++b) {
                const u32 count = start[b];
                start[b] = place;
                place += count;
            }
            // Each bucket's first place moves on while it is filled, and ends on the next bucket's.
            for (u32 i = first; i != last; ++i)
                m_entries[start[m_by_band[i].bucket & (band_buckets - 1)]++] = m_by_band[i].entry;
            for (std::size_t b = band_buckets; b-- > 1;) start[b] = start[b - 1];
            start[0] = first;
        }
    });
    m_start[buckets] = static_cast<u32>(total);
    m_built = true;
}
