// Streams a data file read through its COBOL copybook: records to JSON
// Lines or CSV (--to-ascii), or JSON Lines or CSV to records (--to-ebcdic),
// over the record framers of every format.
#pragma once

#include <cstdint>
#include <vector>

#include "common/direction.h"
#include "copybook/layout.h"
#include "copybook/record_selection.h"
#include "copybook/records_to_text.h"
#include "copybook/text_tables.h"
#include "copybook/text_to_records.h"
#include "records/record_settings.h"
#include "streaming/chunk_pipeline.h"

struct CopybookConversion {
    const copybook::Book* book = nullptr;
    copybook::RecordSelection selection;  // the layouts records take
    copybook::TextTables tables;          // the text items' code page
    copybook::DecodeSettings decode;      // --to-ascii
    copybook::EncodeSettings encode;      // --to-ebcdic
    RecordSettings records;               // how records are framed
};

// What a run counted besides its records, for the messages after it.
struct CopybookCounts {
    std::uint64_t invalid_nulls = 0;           // values written as null for invalid data
    std::uint64_t skipped = 0;                 // CSV: records of other layouts, left out
    std::vector<std::uint64_t> by_layout;      // records of each layout of the selection
};

// The input's records (or lines) are read raw and framed by the
// conversion's framer; the JSON Lines or CSV, in UTF-8, or the records, are
// written raw.
StreamOutcome CopybookStream(Direction direction, const CopybookConversion& conversion, const Endpoints& ends,
                             CopybookCounts& counts);
