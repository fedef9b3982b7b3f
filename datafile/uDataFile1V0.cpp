#include "datafile/uDataFile1V0.h"

#include "foundation/uAtomicFile.h"
#include "foundation/uAtomicFileTexts.h"
#include "foundation/uCodePage.h"
#include "foundation/uFiles1V1.h"
#include "foundation/uFormat.h"
#include "foundation/uWinTools1V4.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TResString rsQirFileDefect("QIR file is defect !");

namespace {
std::atomic<bool> gInternalMode{false};

constexpr std::size_t cIoChunk = 64 * 1024;

void CloseFd(int fd)
{
    if (fd >= 0) ::close(fd);
}

// A shared hold on the file while it is read: other readers share it, and a
// writer, which needs the file to itself (TAtomicFile), is refused meanwhile.
bool LockShared(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }

template <typename T>
void PutLE(uint8_t* p, T v)
{
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

template <typename T>
T GetLE(const uint8_t* p)
{
    uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return static_cast<T>(v);
}
} // namespace

void SetDataFileInternalMode(bool bInternal) { gInternalMode = bInternal; }
bool DataFileInternalMode() { return gInternalMode; }

// ---- construction and end ----

TDataFile::TDataFile(int fd, bool bWriter) : FFd(fd), FWriter(bWriter), FIn(bWriter ? 0 : cIoChunk), FOut(bWriter ? cIoChunk : 0)
{
    if (!bWriter) FStaged.reserve(cIoChunk);
    int rc = bWriter ? deflateInit(&FZ, 1) : inflateInit(&FZ);
    if (rc != Z_OK) {
        FFd = -1; // the caller still owns the file (a reader's, or the writer's TAtomicFile)
        // zlib's only failure here is memory: that is the system's, not the file's.
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        throw EStreamError("zlib: cannot initialise the stream");
    }
    FZInit = true;
    if (bWriter) {
        FZ.next_out = FOut.data();
        FZ.avail_out = static_cast<uInt>(FOut.size());
    }
}

// The blocks inflated ahead, handed from the inflating thread to ReadBlock.
struct TDataFile::TReadAhead {
    struct TBlock {
        Word Type = 0;
        TBlockBuffer Bytes;
        std::size_t Pos = 0;
        bool bMore = false;
        bool bCut = false;
    };
    static constexpr std::size_t cAhead = 8;
    std::mutex Mutex;
    std::condition_variable Cond;
    std::deque<TBlock> Ready;
    bool bStop = false;
    bool bEnded = false; // the last block was handed over
    // What ended the inflating thread before the stream's end (no memory):
    // ReadBlock raises it after the blocks read before it.
    std::exception_ptr Failure;
    std::thread Thread;
};

// ---- the stream deflated in pieces ----

// The pieces go to the threads in order and come back in order. Each is a
// raw deflate stream ended on a byte boundary (the last one as the stream's
// final block), so one after the other they make one deflate stream; the
// checksum of the whole is combined from theirs.
struct TDataFile::TDeflateAhead {
    static constexpr std::size_t cPiece = 1 << 20;
    static constexpr std::size_t cWindow = 32768;
    struct TPiece {
        std::vector<uint8_t> In, Dict, Out;
        bool bLast = false;
        bool bTaken = false, bDone = false, bFailed = false;
        std::exception_ptr Failure; // what failed it when that was not the stream (no memory)
        uLong Adler = 1;
    };
    std::mutex Mutex;
    std::condition_variable Work, Done;
    std::deque<std::shared_ptr<TPiece>> Pieces; // handed out, not yet written
    std::vector<std::thread> Threads;
    bool bStop = false;
    std::vector<uint8_t> In;   // the piece being filled
    std::vector<uint8_t> Dict; // the 32 KB before it
    uLong Adler = 1;           // of the stream up to it

    // A piece that cannot get its memory fails with that reason; nothing
    // leaves the deflating thread.
    static void Deflate(TPiece& p)
    {
        try {
            DeflateInto(p);
        } catch (...) {
            p.bFailed = true;
            p.Failure = std::current_exception();
        }
    }
    static void DeflateInto(TPiece& p)
    {
        z_stream z{};
        if (const int rc = deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); rc != Z_OK) {
            if (rc == Z_MEM_ERROR) throw std::bad_alloc();
            p.bFailed = true;
            return;
        }
        struct TEnd {
            z_stream& z;
            ~TEnd() { deflateEnd(&z); }
        } end{z};
        if (!p.Dict.empty()) deflateSetDictionary(&z, p.Dict.data(), static_cast<uInt>(p.Dict.size()));
        p.Out.resize(deflateBound(&z, p.In.size()) + 16);
        z.next_in = p.In.data();
        z.avail_in = static_cast<uInt>(p.In.size());
        z.next_out = p.Out.data();
        z.avail_out = static_cast<uInt>(p.Out.size());
        const int flush = p.bLast ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_END) break;
            if (z.avail_out == 0) { // more room than the bound: never needed, but safe
                const std::size_t used = p.Out.size();
                p.Out.resize(used * 2);
                z.next_out = p.Out.data() + used;
                z.avail_out = static_cast<uInt>(p.Out.size() - used);
                continue;
            }
            if (rc != Z_OK) { // a stream error, or no progress with room left
                p.bFailed = true;
                break;
            }
            if (flush == Z_SYNC_FLUSH && z.avail_in == 0) break;
        }
        p.Out.resize(p.Out.size() - z.avail_out);
        p.Adler = adler32_z(1, p.In.data(), p.In.size());
    }

    // A thread that cannot be started (a process limit) fails the writer with
    // the system's reason; the threads already running are ended first.
    explicit TDeflateAhead(unsigned nThreads)
    {
        In.reserve(cPiece);
        try {
            Start(nThreads);
        } catch (...) {
            Stop();
            throw;
        }
    }
    void Start(unsigned nThreads)
    {
        for (unsigned i = 0; i < nThreads; ++i)
            Threads.emplace_back([this] {
                std::unique_lock<std::mutex> lock(Mutex);
                for (;;) {
                    std::shared_ptr<TPiece> p;
                    Work.wait(lock, [&] {
                        for (auto& q : Pieces)
                            if (!q->bTaken) {
                                p = q;
                                break;
                            }
                        return bStop || p;
                    });
                    if (bStop) return;
                    p->bTaken = true;
                    lock.unlock();
                    Deflate(*p);
                    lock.lock();
                    p->bDone = true;
                    Done.notify_all();
                }
            });
    }
    ~TDeflateAhead() { Stop(); }
    void Stop() noexcept
    {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            bStop = true;
        }
        Work.notify_all();
        for (auto& t : Threads)
            if (t.joinable()) t.join();
    }
    // Hands the piece being filled to the threads.
    void Hand(bool bLast)
    {
        auto p = std::make_shared<TPiece>();
        p->In.swap(In);
        p->Dict = Dict;
        p->bLast = bLast;
        // Only the last piece can be shorter than the window.
        const std::size_t keep = std::min(cWindow, p->In.size());
        Dict.assign(p->In.end() - static_cast<std::ptrdiff_t>(keep), p->In.end());
        In.reserve(cPiece);
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Pieces.push_back(std::move(p));
        }
        Work.notify_one();
    }
    // The oldest piece once it is done (waiting for it when bWait or when
    // too many are out); null when none is ready.
    std::shared_ptr<TPiece> Next(bool bWait)
    {
        std::unique_lock<std::mutex> lock(Mutex);
        if (Pieces.empty()) return nullptr;
        if (bWait || Pieces.size() > Threads.size() + 1)
            Done.wait(lock, [&] { return Pieces.front()->bDone; });
        if (!Pieces.front()->bDone) return nullptr;
        auto p = std::move(Pieces.front());
        Pieces.pop_front();
        return p;
    }
};

std::unique_ptr<TDataFile> TDataFile::CreateLoad(const std::string& sFileName)
{
    // Only a regular file is read: a FIFO without a writer would hold the
    // open for ever, a device or socket the reads, and a folder reads as nothing.
    bool bNotRegular = false;
    int fd = OpenRegularFile(sFileName, bNotRegular);
    int err = errno;
    if (fd >= 0 && !LockShared(fd)) {
        err = errno;
        CloseFd(fd);
        fd = -1;
    }
    if (fd < 0)
        throw EFOpenError("Cannot open file \"" + sFileName + "\".",
                          bNotRegular          ? rsAfNotRegular.Text()
                          : err == EWOULDBLOCK ? rsAfBeingWritten.Text()
                                               : std::string(std::strerror(err)));
    try {
        return std::unique_ptr<TDataFile>(new TDataFile(fd, false));
    } catch (...) {
        CloseFd(fd); // no memory for the reader's buffers or its stream
        throw;
    }
}

void TDataFile::ReleaseHold()
{
    if (!FWriter && FFd >= 0) ::flock(FFd, LOCK_UN);
}

std::unique_ptr<TDataFile> TDataFile::CreateSave(const std::string& sFileName)
{
    // The stream goes into a temporary file beside the target and replaces it
    // only when finished: a save that fails to finish (a full disk) or a
    // killed program leaves the old file.
    auto out = std::make_unique<TAtomicFile>(sFileName);
    std::unique_ptr<TDataFile> f(new TDataFile(out->Fd(), true));
    f->FOutFile = std::move(out);
    f->NewBlock(btHeader);
    f->WriteString("TAVORINDO");
    f->WriteWord(1);
    f->WriteWord(0);
    f->WriteBlock();
    return f;
}

TDataFile::~TDataFile() { Discard(); }

void TDataFile::Discard() noexcept
{
    if (FAhead) {
        {
            std::lock_guard<std::mutex> lock(FAhead->Mutex);
            FAhead->bStop = true;
        }
        FAhead->Cond.notify_all();
        if (FAhead->Thread.joinable()) FAhead->Thread.join();
        FAhead.reset();
    }
    FDeflater.reset();
    if (!FZInit) return;
    if (FWriter) deflateEnd(&FZ);
    else inflateEnd(&FZ);
    FZInit = false;
    if (FOutFile) FOutFile->Discard();
    else CloseFd(FFd);
    FFd = -1;
}

void TDataFile::Commit()
{
    if (FWriter) Finish(true);
    else Discard();
}

void TDataFile::Close()
{
    if (FWriter) Commit();
    else Discard();
}

bool TDataFile::CommitNew()
{
    if (!FWriter) {
        Discard();
        return false;
    }
    return Finish(false);
}

bool TDataFile::Finish(bool bReplace)
{
    if (!FZInit) {
        if (bReplace && !FOutFile->Committed())
            throw EWriteError("Cannot write file \"" + FOutFile->Target() + "\".", "It was discarded.");
        return FOutFile->Committed();
    }
    try {
        if (FDeflater) {
            TDeflateAhead& d = *FDeflater;
            d.Hand(true);
            WriteDeflatedPieces(true);
            const uint8_t trailer[4] = {static_cast<uint8_t>(d.Adler >> 24), static_cast<uint8_t>(d.Adler >> 16),
                                        static_cast<uint8_t>(d.Adler >> 8), static_cast<uint8_t>(d.Adler)};
            WriteOut(trailer, 4);
            FDeflater.reset();
        } else {
            int rc;
            do {
                if (FZ.avail_out == 0) FlushOut();
                rc = deflate(&FZ, Z_FINISH);
            } while (rc == Z_OK || (rc == Z_BUF_ERROR && FZ.avail_out == 0));
            FlushOut();
        }
    } catch (...) {
        Discard();
        throw;
    }
    deflateEnd(&FZ);
    FZInit = false;
    FFd = -1;
    return bReplace ? (FOutFile->Commit(), true) : FOutFile->CommitNew();
}

// ---- the compressed stream ----

void TDataFile::WriteOut(const uint8_t* p, std::size_t n)
{
    // After a failed write the stream has a hole: it is never put in place.
    if (FWriteFailed) throw EWriteError("Cannot write file \"" + FOutFile->Target() + "\".", FWriteFailReason);
    try {
        FOutFile->Write(p, n);
    } catch (...) {
        FWriteFailed = true;
        FWriteFailReason = StreamErrorReason(std::current_exception());
        throw;
    }
}

void TDataFile::FlushOut()
{
    WriteOut(FOut.data(), FOut.size() - FZ.avail_out);
    FZ.next_out = FOut.data();
    FZ.avail_out = static_cast<uInt>(FOut.size());
}

void TDataFile::DeflateAhead()
{
    if (!FWriter || !FZInit || FDeflater) return;
    // The stream so far ends on a byte boundary; its checksum and its last
    // 32 KB go on in the pieces.
    do {
        if (FZ.avail_out == 0) FlushOut();
        if (deflate(&FZ, Z_SYNC_FLUSH) == Z_STREAM_ERROR) throw EWriteError();
    } while (FZ.avail_out == 0);
    FlushOut();
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    auto d = std::make_unique<TDeflateAhead>(std::min(4u, cores - 1));
    d->Adler = FZ.adler;
    d->Dict.resize(TDeflateAhead::cWindow);
    uInt n = 0;
    deflateGetDictionary(&FZ, d->Dict.data(), &n);
    d->Dict.resize(n);
    FDeflater = std::move(d);
}

void TDataFile::WriteDeflatedPieces(bool bWait)
{
    TDeflateAhead& d = *FDeflater;
    while (auto piece = d.Next(bWait)) {
        if (piece->Failure) std::rethrow_exception(piece->Failure);
        if (piece->bFailed) throw EWriteError();
        d.Adler = adler32_combine(d.Adler, piece->Adler, static_cast<z_off_t>(piece->In.size()));
        WriteOut(piece->Out.data(), piece->Out.size());
    }
}

void TDataFile::ZWrite(const uint8_t* p, std::size_t n)
{
    if (FDeflater) {
        TDeflateAhead& d = *FDeflater;
        while (n > 0) {
            const std::size_t k = std::min(n, TDeflateAhead::cPiece - d.In.size());
            d.In.insert(d.In.end(), p, p + k);
            p += k;
            n -= k;
            if (d.In.size() < TDeflateAhead::cPiece) break;
            d.Hand(false);
            WriteDeflatedPieces(false);
        }
        return;
    }
    FZ.next_in = const_cast<Bytef*>(p);
    FZ.avail_in = static_cast<uInt>(n);
    while (FZ.avail_in > 0) {
        if (FZ.avail_out == 0) FlushOut();
        if (deflate(&FZ, Z_NO_FLUSH) == Z_STREAM_ERROR) throw EWriteError();
    }
}

std::size_t TDataFile::ZRead(uint8_t* p, std::size_t n)
{
    // The stream is inflated in large pieces, each block's bytes then taken
    // in one copy: inflate's fast loop only runs with room ahead of it, which
    // the end of a block and its 4 bytes of type and length never leave.
    std::size_t got = 0;
    for (;;) {
        const std::size_t k = std::min(n - got, FStaged.size() - FStagedPos);
        std::memcpy(p + got, FStaged.data() + FStagedPos, k);
        got += k;
        FStagedPos += k;
        if (got == n || FEnd) return got;
        FStaged.resize(FStaged.capacity());
        FStaged.resize(Inflate(FStaged.data(), FStaged.size()));
        FStagedPos = 0;
    }
}

std::size_t TDataFile::Inflate(uint8_t* Dst, std::size_t Cap)
{
    // Output made before a data error is still delivered, so a damaged
    // stream ends after its last good bytes.
    FZ.next_out = Dst;
    FZ.avail_out = static_cast<uInt>(Cap);
    while (FZ.avail_out == Cap && !FEnd) {
        if (FZ.avail_in == 0) {
            ssize_t r = ::read(FFd, FIn.data(), FIn.size());
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) { // end of the file (truncated stream) or a read error
                FEnd = true;
                break;
            }
            FZ.next_in = FIn.data();
            FZ.avail_in = static_cast<uInt>(r);
        }
        int rc = inflate(&FZ, Z_NO_FLUSH);
        // No memory for the window is the system's failure, never the end of a damaged stream.
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        if (rc == Z_STREAM_END) FComplete = true;
        if (rc != Z_OK && rc != Z_BUF_ERROR) FEnd = true; // stream end, damaged data
    }
    return Cap - FZ.avail_out;
}

// ---- blocks ----

void TDataFile::NewBlock(Word wsType)
{
    FBuf.clear();
    FPos = 0;
    FBlockType = wsType;
}

void TDataFile::WriteBlock()
{
    if (!FWriter || !FZInit) throw EWriteError();
    if (FBuf.size() > cMaxBlockSize)
        throw EWriteError("Block of " + std::to_string(FBuf.size()) + " bytes exceeds the limit of 65535 bytes");
    uint8_t hdr[4];
    PutLE<Word>(hdr, FBlockType);
    PutLE<Word>(hdr + 2, static_cast<Word>(FBuf.size()));
    ZWrite(hdr, sizeof hdr);
    if (!FBuf.empty()) ZWrite(FBuf.data(), FBuf.size());
    FBuf.clear();
    FPos = 0;
}

bool TDataFile::ReadBlockInto(Word& Type, TBlockBuffer& Buf, std::size_t& Pos, bool& Cut)
{
    Buf.clear();
    Pos = 0;
    Cut = false;
    if (FWriter || !FZInit || FStopped) return false;
    uint8_t w[4]; // type and length
    if (ZRead(w, 4) < 4) return false;
    Type = GetLE<Word>(w);
    std::size_t n = GetLE<Word>(w + 2);
    if (n == 0) {
        FStopped = true;
        LookPastEmptyBlocks();
        return false;
    }
    Buf.resize(n);
    std::size_t got = ZRead(Buf.data(), n);
    if (got < n) {
        // Cut short: what arrived stays, read position at its end.
        Buf.resize(got);
        Pos = got;
        Cut = true;
    }
    return !Buf.empty();
}

void TDataFile::LookPastEmptyBlocks()
{
    // A cut that kept no channel ends its file with empty blocks alone; a
    // block with data behind the empty one would be lost without a word.
    for (;;) {
        uint8_t w[4];
        const std::size_t got = ZRead(w, 4);
        if (got < 4) {
            // The stream's end (a cut one is IsStreamCut already), or stray bytes.
            FDataAfterEmpty = got > 0;
            return;
        }
        if (GetLE<Word>(w + 2) != 0) {
            FDataAfterEmpty = true;
            return;
        }
    }
}

void TDataFile::ReadAhead()
{
    if (FWriter || !FZInit || FAhead) return;
    auto ahead = std::make_unique<TReadAhead>();
    TReadAhead* a = ahead.get();
    // Without a thread (a process limit) the reader stays as it was and the
    // caller gets the system's reason.
    a->Thread = std::thread([this, a] {
        try {
            for (;;) {
                TReadAhead::TBlock b;
                b.bMore = ReadBlockInto(b.Type, b.Bytes, b.Pos, b.bCut);
                const bool more = b.bMore;
                std::unique_lock<std::mutex> lock(a->Mutex);
                a->Cond.wait(lock, [a] { return a->bStop || a->Ready.size() < TReadAhead::cAhead; });
                if (a->bStop) return;
                a->Ready.push_back(std::move(b));
                a->Cond.notify_all();
                if (!more) return;
            }
        } catch (...) {
            // A short read or a damaged stream ends as in ReadBlockInto; what
            // gets here is the system's failure, which the reader raises.
            std::lock_guard<std::mutex> lock(a->Mutex);
            a->Failure = std::current_exception();
            a->Cond.notify_all();
        }
    });
    FAhead = std::move(ahead);
}

bool TDataFile::ReadBlock()
{
    if (!FAhead) {
        const bool more = ReadBlockInto(FBlockType, FBuf, FPos, FBlockCut);
        if (more && !FBlockCut) ++FWholeBlocks;
        FReadEnded = !more;
        return more;
    }
    TReadAhead& a = *FAhead;
    FBuf.clear();
    FPos = 0;
    FBlockCut = false;
    if (a.bEnded) {
        if (a.Failure) std::rethrow_exception(a.Failure); // the stream did not end: it failed
        FReadEnded = true;
        return false;
    }
    TReadAhead::TBlock b;
    {
        std::unique_lock<std::mutex> lock(a.Mutex);
        a.Cond.wait(lock, [&a] { return !a.Ready.empty() || a.Failure; });
        if (a.Ready.empty()) {
            a.bEnded = true;
            std::exception_ptr failure = a.Failure;
            lock.unlock();
            a.Thread.join();
            std::rethrow_exception(failure);
        }
        b = std::move(a.Ready.front());
        a.Ready.pop_front();
        a.Cond.notify_all();
    }
    if (!b.bMore) {
        a.bEnded = true;
        a.Thread.join();
    }
    FBlockType = b.Type;
    FBuf.swap(b.Bytes);
    FPos = b.Pos;
    FBlockCut = b.bCut;
    if (b.bMore && !b.bCut) ++FWholeBlocks;
    FReadEnded = !b.bMore;
    return b.bMore;
}

void TDataFile::CopyBlock(const TDataFile& DataFile)
{
    FBuf = DataFile.FBuf;
    FPos = FBuf.size();
    FBlockType = DataFile.FBlockType;
}

bool TDataFile::IsLoadOk()
{
    if (!ReadBlock() || FBlockType != btHeader || BlockSize() != 15) return false;
    std::string s;
    try {
        s = ReadString();
    } catch (const EReadError&) {
        return false; // a length that points past the header is no header
    }
    return s == "TAVORINDO" || (DataFileInternalMode() && s == "QUELMARON");
}

// ---- typed values ----

void TDataFile::Append(const void* p, std::size_t n)
{
    // A block grows by a few bytes at a time: one copy into room made once.
    if (FBuf.capacity() < cMaxBlockSize) FBuf.reserve(cMaxBlockSize);
    const std::size_t at = FBuf.size();
    FBuf.resize(at + n);
    if (n > 0) std::memcpy(FBuf.data() + at, p, n);
    FPos = FBuf.size();
}

void TDataFile::ReadPastEnd()
{
    FPos = FBuf.size();
    throw EReadError();
}

void TDataFile::Take(void* p, std::size_t n)
{
    if (n > FBuf.size() - FPos) ReadPastEnd();
    std::memcpy(p, FBuf.data() + FPos, n);
    FPos += n;
}

void TDataFile::WriteLongint(int32_t ilData)
{
    uint8_t b[4];
    PutLE<uint32_t>(b, static_cast<uint32_t>(ilData));
    Append(b, 4);
}

void TDataFile::WriteSmallint(int16_t isData)
{
    uint8_t b[2];
    PutLE<uint16_t>(b, static_cast<uint16_t>(isData));
    Append(b, 2);
}

void TDataFile::WriteWord(Word wsData)
{
    uint8_t b[2];
    PutLE<uint16_t>(b, wsData);
    Append(b, 2);
}

void TDataFile::WriteSingle(float dData)
{
    uint8_t b[4];
    PutLE<uint32_t>(b, std::bit_cast<uint32_t>(dData));
    Append(b, 4);
}

void TDataFile::WriteDouble(double dData)
{
    uint8_t b[8];
    PutLE<uint64_t>(b, std::bit_cast<uint64_t>(dData));
    Append(b, 8);
}

void TDataFile::WriteExtended(double dData)
{
    uint8_t b[10];
    DoubleToExtended(dData, b);
    Append(b, 10);
}

std::size_t TDataFile::StringSize(const std::string& sData)
{
    return 2 + std::min(Utf8ToCp1252(sData).size(), cMaxBlockSize);
}

void TDataFile::WriteString(const std::string& sData)
{
    std::string s = Utf8ToCp1252(sData);
    if (s.size() > cMaxBlockSize) s.resize(cMaxBlockSize); // the Word length cannot say more
    WriteWord(static_cast<Word>(s.size()));
    Append(s.data(), s.size());
}

double TDataFile::ReadExtended()
{
    uint8_t b[10];
    Take(b, 10);
    return ExtendedToDouble(b);
}

std::string TDataFile::ReadString()
{
    std::string s = " "; // files rely on an empty string reading back as one space
    Word n = ReadWord();
    if (n > 0) {
        std::string raw(n, '\0');
        Take(raw.data(), n);
        s = Cp1252ToUtf8(raw);
    }
    return s;
}

void TDataFile::WriteRecord(double Time, const float* Values, std::size_t Count)
{
    // The record as it is in the file, put in with two copies: the machine's
    // byte order is the file's.
    static_assert(std::endian::native == std::endian::little, "the file is little endian");
    const std::size_t at = FBuf.size(), n = 8 + 4 * Count;
    if (n > FBuf.capacity() - at) FBuf.reserve(std::max(cMaxBlockSize, at + n));
    FBuf.resize(at + n); // within the room: no allocation, no fill
    std::memcpy(FBuf.data() + at, &Time, 8);
    if (Count > 0) std::memcpy(FBuf.data() + at + 8, Values, 4 * Count);
    FPos = FBuf.size();
    if (FPos > cDataBlockLimit) {
        WriteBlock();
        NewBlock(btData);
    }
}

// ---- free functions ----

void WriteJobOutput(TDataFile& Out, const std::function<void()>& Write)
{
    try {
        Write();
    } catch (...) {
        std::string reason;
        // Short of memory or threads the input was fine: nothing partial stays.
        if (IsResourceFailure(std::current_exception(), reason)) {
            Out.Discard();
            throw;
        }
        try {
            Out.CommitNew();
        } catch (...) {
            // The job's own failure is the one to report.
        }
        throw;
    }
    Out.Commit();
}

namespace {
// The last block read whole, the header not counted.
std::size_t LastWholeBlock(const TDataFile& f) { return f.WholeBlocks() > 0 ? f.WholeBlocks() - 1 : 0; }
} // namespace

std::string QirFileBreaksOffText(const std::string& sFile, std::size_t LastWholeBlock)
{
    return Format(rsQirFileBreaksOff, {sFile, std::to_string(LastWholeBlock)});
}

std::string QirFileBreaksOffText(const std::string& sFile, const TDataFile& f)
{
    return QirFileBreaksOffText(sFile, LastWholeBlock(f));
}

std::string QirFileBreaksOffReason(const TDataFile& f)
{
    return Format(rsQirFileBreaksOffReason, {std::to_string(LastWholeBlock(f))});
}

bool FailedAtBreak(const TDataFile& f, std::exception_ptr Why)
{
    if (!Why || !f.BrokeOff()) return false;
    try {
        std::rethrow_exception(Why);
    } catch (const EReadError&) {
        return true;
    } catch (...) {
    }
    return false;
}

bool ReportImplausibleDataTime(int BlockNo, const std::function<void(const std::string&)>& OnDefect)
{
    if (DataFileInternalMode() && OnDefect) {
        std::string s = rsQirFileDefect.Text();
        if (BlockNo >= 0) s += " [" + std::to_string(BlockNo) + "]";
        OnDefect(s);
    }
    return false;
}

void DoubleToExtended(double d, uint8_t out[10])
{
    uint64_t bits = std::bit_cast<uint64_t>(d);
    uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
    int exp = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    uint16_t e;
    uint64_t m;
    if (exp == 0x7FF) { // infinity or NaN: integer bit set, fraction kept
        e = 0x7FFF;
        m = (uint64_t(1) << 63) | (frac << 11);
    } else if (exp == 0) {
        if (frac == 0) {
            e = 0;
            m = 0;
        } else { // subnormal double: a normal extended
            int shift = std::countl_zero(frac);
            m = frac << shift;
            e = static_cast<uint16_t>(16383 - 1022 - (shift - 11));
        }
    } else {
        e = static_cast<uint16_t>(exp - 1023 + 16383);
        m = (uint64_t(1) << 63) | (frac << 11);
    }
    PutLE<uint64_t>(out, m);
    PutLE<uint16_t>(out + 8, static_cast<uint16_t>(sign | e));
}

double ExtendedToDouble(const uint8_t in[10])
{
    uint64_t m = GetLE<uint64_t>(in);
    uint16_t se = GetLE<uint16_t>(in + 8);
    bool neg = (se & 0x8000) != 0;
    int e = se & 0x7FFF;
    double r;
    if (e == 0x7FFF) {
        r = (m << 1) == 0 ? HUGE_VAL : std::nan("");
    } else if (m == 0) {
        r = 0.0;
    } else {
        r = std::ldexp(static_cast<double>(m), e - 16383 - 63);
    }
    return neg ? -r : r;
}

void WriteCreatorBlock(TDataFile& Out, const std::string& ProgramFile)
{
    Out.NewBlock(btCreator);
    Out.WriteString(StoredProgramName(ProgramFile));
    const uint32_t ms = GetFileVersionMS(ProgramFile);
    Out.WriteWord(static_cast<Word>(ms >> 16));
    Out.WriteWord(static_cast<Word>(ms & 0xFFFF));
    Out.WriteBlock();
}
