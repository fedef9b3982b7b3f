/* The cut of tools_bench as a plain C program with zlib, so that it runs as a
 * whole process like the suite's cutter: every block but the data blocks
 * copied; of the data, the records from FIRST to LAST seconds, in blocks
 * closed past 10000 bytes, deflated at level 1.
 *   cut_in_c IN OUT FIRST LAST CHANNELS      exit 0 when the file was written */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

typedef struct {
    z_stream z;
    FILE* f;
    unsigned char in[1 << 16];
    int end;
} TInflater;

typedef struct {
    z_stream z;
    FILE* f;
    unsigned char out[1 << 16];
} TDeflater;

static int ReadBytes(TInflater* r, unsigned char* p, unsigned n)
{
    r->z.next_out = p;
    r->z.avail_out = n;
    while (r->z.avail_out > 0) {
        if (r->z.avail_in == 0 && !r->end) {
            r->z.avail_in = (uInt)fread(r->in, 1, sizeof r->in, r->f);
            r->z.next_in = r->in;
            if (r->z.avail_in == 0) r->end = 1;
        }
        int rc = inflate(&r->z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) || (r->end && r->z.avail_in == 0 && rc == Z_BUF_ERROR))
            return r->z.avail_out == 0;
    }
    return 1;
}

static void WriteBytes(TDeflater* w, const unsigned char* p, unsigned n, int flush)
{
    w->z.next_in = (unsigned char*)p;
    w->z.avail_in = n;
    do {
        w->z.next_out = w->out;
        w->z.avail_out = sizeof w->out;
        deflate(&w->z, flush);
        fwrite(w->out, 1, sizeof w->out - w->z.avail_out, w->f);
    } while (w->z.avail_out == 0);
}

static void FlushData(TDeflater* w, unsigned char* data, unsigned* size)
{
    if (*size == 0) return;
    unsigned char h[4] = {8, 0, (unsigned char)*size, (unsigned char)(*size >> 8)};
    WriteBytes(w, h, 4, Z_NO_FLUSH);
    WriteBytes(w, data, *size, Z_NO_FLUSH);
    *size = 0;
}

int main(int argc, char** argv)
{
    if (argc != 6) return 2;
    const double first = atof(argv[3]), last = atof(argv[4]);
    const unsigned rec = 8 + 4 * (unsigned)atoi(argv[5]);
    static TInflater r;
    static TDeflater w;
    r.f = fopen(argv[1], "rb");
    w.f = fopen(argv[2], "wb");
    if (!r.f || !w.f || inflateInit(&r.z) != Z_OK || deflateInit(&w.z, 1) != Z_OK) return 1;
    static unsigned char body[65536], data[2 * 65536];
    unsigned size = 0;
    unsigned char hdr[4];
    while (ReadBytes(&r, hdr, 4)) {
        const unsigned type = hdr[0] | hdr[1] << 8, len = hdr[2] | hdr[3] << 8;
        if (!ReadBytes(&r, body, len)) break;
        if (type != 8) {
            WriteBytes(&w, hdr, 4, Z_NO_FLUSH);
            WriteBytes(&w, body, len, Z_NO_FLUSH);
            continue;
        }
        for (unsigned p = 0; p + rec <= len; p += rec) {
            double t;
            memcpy(&t, body + p, 8);
            const double s = t * 86400.0;
            if (s < first || s > last) continue;
            memcpy(data + size, body + p, rec);
            size += rec;
            if (size > 10000) FlushData(&w, data, &size);
        }
    }
    FlushData(&w, data, &size);
    WriteBytes(&w, NULL, 0, Z_FINISH);
    inflateEnd(&r.z);
    deflateEnd(&w.z);
    fclose(r.f);
    return fclose(w.f) == 0 ? 0 : 1;
}
