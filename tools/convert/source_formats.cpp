/*
 * Picks a reader by trying each format's probe in table order; the first probe that accepts the
 * data wins, so an earlier entry takes precedence when two match.
 */
#include "tools/convert/source_formats.h"

#include "tools/convert/it_reader.h"
#include "tools/convert/mod_reader.h"
#include "tools/convert/s3m_reader.h"
#include "tools/convert/xm_reader.h"

namespace {
const SourceFormat kFormats[] = {
    {"XM", LooksLikeXm, ReadXm},
    {"S3M", LooksLikeS3m, ReadS3m},
    {"IT", LooksLikeIt, ReadIt},
    {"MOD", LooksLikeMod, ReadMod},
};
}

const SourceFormat* FindSourceFormat(const uint8_t* data, size_t size) {
    for (const SourceFormat& f : kFormats) {
        if (f.probe(data, size)) return &f;
    }
    return nullptr;
}
