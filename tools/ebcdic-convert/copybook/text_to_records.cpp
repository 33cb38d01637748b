#include "copybook/text_to_records.h"

#include "copybook/readers.h"

namespace copybook {

std::unique_ptr<TextToRecords> MakeTextToRecords(const Book& book, const RecordSelection& selection,
                                                 const TextTables& tables, const EncodeSettings& settings,
                                                 RecordConsumer& consumer) {
    if (settings.format == TextFormat::Csv) return MakeCsvReader(book, selection, tables, settings.floats, consumer);
    return MakeJsonLinesReader(book, selection, tables, settings.floats, consumer);
}

}  // namespace copybook
