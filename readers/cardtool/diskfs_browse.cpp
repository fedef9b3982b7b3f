// The browsing tree of a FAT volume: directories read into children, walks
// over them, and their order and texts in a list.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "readers/cardtool/diskfs.h"

namespace cardtool {

namespace {
constexpr uint8_t cDeletedMark = 0xE5;

// Compares all 11 name bytes with their padding and asks for the folder bit, so a file or a longer
// name does not match.
bool IsDotEntry(const uint8_t* e, const char* name11)
{
    return std::memcmp(e, name11, 11) == 0 && (e[11] & faDirectory) != 0;
}
} // namespace

bool IsDirB(const uint8_t* buf, size_t n)
{
    if (!buf || n < 64) return false;
    return IsDotEntry(buf, ".          ") && IsDotEntry(buf + 32, "..         ");
}

const std::vector<TListViewColumn>& TFATdrive::AddListViewColumns()
{
    static const std::vector<TListViewColumn> cColumns = {{"Name", 150},    {"Size", 60},      {"Date modified", 100},
                                                         {"Cluster", 60},  {"Condition", 60}, {"Type", 100}};
    return cColumns;
}

std::vector<std::string> ListViewItemTexts(const TCustomItem& item)
{
    // Sized from the caption list, so the column numbers used here must stay in step with it.
    std::vector<std::string> t(TFATdrive::AddListViewColumns().size());
    t[0] = item.name;
    if (const auto* f = dynamic_cast<const TFATFile*>(&item)) {
        t[1] = std::to_string(f->size);
        t[3] = std::to_string(f->cluster);
    } else if (const auto* d = dynamic_cast<const TFATDirectory*>(&item)) {
        t[3] = std::to_string(d->cluster);
    }
    return t;
}

bool TFATDirectory::ReadChildren(bool findDeleted, bool exclusive)
{
    auto* d = dynamic_cast<TFATdrive*>(drive);
    // Set before any check, so Children is not null after this call even when it returns false;
    // Walk and ChildIsSubDir rely on that and ignore the result.
    Children = std::make_unique<std::vector<std::unique_ptr<TCustomItem>>>();
    if (!d || !d->bMounted) return false;
    // FindNextEntry moves these on, so they are copies and the directory's own start stays usable
    // for another read.
    uint32_t c = cluster, s = sector;
    uint16_t recno = 0;
    TDirEntry e{};
    std::string nm;
    std::vector<uint8_t> sec(d->BytesPSec());
    // Without the reset, steps counted in an earlier walk could use up this walk's allowance and
    // end it too soon.
    d->StartWalk();
    while (d->FindNextEntry(c, s, recno, e, nm, findDeleted)) {
        if (nm == "." || nm == "..") continue;
        // Volume labels, and long-name entries left over from deleted names.
        if (e.DIR_Attr & faVolumeID) continue;
        const bool bDeleted = e.DIR_Name[0] == cDeletedMark;
        const bool bDir = (e.DIR_Attr & faDirectory) != 0;
        if (!bDeleted && findDeleted && exclusive && !bDir) continue;
        // The high word counts only on FAT32: a high word of 1 and a low word of 5 give 0x10005
        // there and 5 on FAT12 and FAT16.
        const uint32_t first = (d->FATtype == 3 ? uint32_t(e.DIR_FstClusHI) << 16 : 0) | e.DIR_FstClusLO;
        std::unique_ptr<TCustomItem> child;
        if (bDir) {
            // A folder without a cluster of its own cannot be walked.
            if (!d->ValidCluster(first)) continue;
            // A deleted folder is worth showing only while its cluster still
            // holds its entries.
            if (bDeleted && !(d->ReadSec(d->Cluster2Sec(first), 1, sec.data(), false) && IsDirB(sec.data(), sec.size())))
                continue;
            auto sub = std::make_unique<TFATDirectory>();
            sub->cluster = first;
            sub->time = e.DIR_WrtTime;
            sub->date = e.DIR_WrtDate;
            child = std::move(sub);
        } else {
            auto f = std::make_unique<TFATFile>();
            f->attr = e.DIR_Attr;
            f->cluster = first;
            f->size = e.DIR_FileSize;
            f->time = e.DIR_WrtTime;
            f->date = e.DIR_WrtDate;
            child = std::move(f);
        }
        child->name = nm;
        child->drive = drive;
        child->parent = this;
        if (bDeleted) {
            // The first character of a deleted name is lost.
            if (!child->name.empty() && uint8_t(child->name[0]) == cDeletedMark) child->name[0] = '?';
            child->flags |= 1;
            // 1 means the first cluster is marked free in the FAT, 2 that its entry holds
            // something else, as when the space was taken again.
            child->condition = ClusterType(d->FATtype, d->GetFAT(first, 0)) == ctFree ? 1 : 2;
        }
        Children->push_back(std::move(child));
    }
    return true;
}

bool TFATDirectory::ForEachChild(const TForEachProc& proc, bool deleted, bool exclusive, bool recursive,
                                 void* UserParams)
{
    // The list starts with this folder's own cluster, so a subfolder pointing back here is not
    // entered.
    std::vector<uint32_t> visited = {cluster};
    return Walk(proc, deleted, exclusive, recursive, UserParams, 0, visited);
}

// Visits a folder before its contents. Children read here are freed again on return, so proc must
// not keep references to them; children already present are kept and visited as they are, whatever
// deleted and exclusive say.
bool TFATDirectory::Walk(const TForEachProc& proc, bool deleted, bool exclusive, bool recursive, void* UserParams,
                         int depth, std::vector<uint32_t>& visited)
{
    const bool bRead = !Children;
    if (bRead) ReadChildren(deleted, exclusive);
    bool go = true;
    for (size_t i = 0; go && i < Children->size(); ++i) {
        TCustomItem& child = *(*Children)[i];
        go = proc(child, UserParams);
        auto* sub = dynamic_cast<TFATDirectory*>(&child);
        // Depth starts at 0, so the deepest level walked is 31, the 32nd.
        if (!go || !recursive || !sub || depth + 1 >= cMaxBrowseDepth) continue;
        // Each folder once: a damaged volume may point folders at each other.
        if (std::find(visited.begin(), visited.end(), sub->cluster) != visited.end()) continue;
        visited.push_back(sub->cluster);
        // A false from below becomes go here, so one refusal ends the loops of all levels above.
        go = sub->Walk(proc, deleted, exclusive, recursive, UserParams, depth + 1, visited);
    }
    if (bRead) Children.reset();
    return go;
}

int TFATDirectory::CompareChildren(const TCustomItem& item1, const TCustomItem& item2, int useIdx) const
{
    if (item1.IsDirectory() != item2.IsDirectory()) return item1.IsDirectory() ? -1 : 1;
    auto cmp = [](uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; };
    auto fields = [](const TCustomItem& it, uint64_t& size, uint64_t& when, uint64_t& clus) {
        size = when = clus = 0;
        if (const auto* f = dynamic_cast<const TFATFile*>(&it)) {
            size = f->size;
            // Date above time makes one number that orders by moment: date 0x0021 and time 0x6000
            // give 0x00216000.
            when = uint64_t(f->date) << 16 | f->time;
            clus = f->cluster;
        } else if (const auto* d = dynamic_cast<const TFATDirectory*>(&it)) {
            when = uint64_t(d->date) << 16 | d->time;
            clus = d->cluster;
        }
    };
    uint64_t s1, w1, c1, s2, w2, c2;
    fields(item1, s1, w1, c1);
    fields(item2, s2, w2, c2);
    int r = 0;
    switch (useIdx) {
    case 1: r = cmp(s1, s2); break;
    case 2: r = cmp(w1, w2); break;
    case 3: r = cmp(c1, c2); break;
    default: break;
    }
    // Equal values, column 0 and unknown columns all fall back to the name, ignoring case.
    if (r == 0) r = ::strcasecmp(item1.name.c_str(), item2.name.c_str());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

bool TFATDirectory::ChildIsSubDir()
{
    const bool bRead = !Children;
    // Reads live entries only, so a deleted folder counts only when the children were already read
    // with findDeleted.
    if (bRead) ReadChildren(false, false);
    bool any = false;
    for (const auto& c : *Children) any = any || c->IsDirectory();
    if (bRead) Children.reset();
    return any;
}

} // namespace cardtool
