// The compressed document of a table, as encode_table sends it. A read
// answers the same columns every time (a box label: 29 columns, three
// quarters of its document), so the column list of each table shape is
// compressed once and kept; only the rows are compressed per call.
#pragma once

#include <string>

#include "frame/table.h"

namespace frame {

// The zlib stream of the table's document into `compressed`; `document` is
// scratch room for the text. Throws frame::Error as table_document_text does.
void compress_table(const Table& table, std::string& document, std::string& compressed);

}  // namespace frame
