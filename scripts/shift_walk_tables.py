#!/usr/bin/env python3
"""Reads and writes the encoded tables of the HTTP contract for scripts/shift-walk.sh.

A result body arrives on stdin as {"result":[{... "fields":{"FDataSets":{name: text}}}]};
each text is Base64 (76-character lines) of a zlib stream of a JSON table storage
document (docs/wire-format.md). Modes:

  result                          the first element of "result" (a plain value)
  show TABLE [COLUMN...]          the rows of a table, one line each
  value TABLE COLUMN              the column of the table's first row
  edit TABLE NAME COL=VALUE...    a delta list with the table's first row edited
                                  (state Modified), sent under NAME
  insert TABLE NAME COL=VALUE...  a delta list with one new row (state Inserted) of
                                  the table's columns, sent under NAME; a date is
                                  written yyyymmddThhnnss, a text of digits 'digits
"""
import base64
import json
import sys
import zlib


def decode(text):
    return json.loads(zlib.decompress(base64.b64decode("".join(text.split()))))


def encode(document):
    raw = base64.b64encode(zlib.compress(json.dumps(document, separators=(",", ":"),
                                                    ensure_ascii=False).encode()))
    text = raw.decode()
    return "\r\n".join(text[i:i + 76] for i in range(0, len(text), 76))


def tables(body):
    container = body["result"][0]
    return container["fields"]["FDataSets"]


def table_of(body, name):
    for key, text in tables(body).items():
        if key.lower() == name.lower():
            return decode(text)
    sys.exit(f"no table {name} in the answer: {list(tables(body))}")


def rows(document):
    table = document["FDBS"]["Manager"]["TableList"][0]
    columns = [c["Name"] for c in table["ColumnList"]]
    return table, columns, [r.get("Current", r.get("Original", {})) for r in table["RowList"]]


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    body = json.load(sys.stdin)
    if "error" in body:
        sys.exit(f"error: {body['error']}")
    if mode == "result":
        print(body["result"][0])
    elif mode == "show":
        _, columns, values = rows(table_of(body, args[0]))
        shown = args[1:] or columns
        print(f"{args[0]}: {len(values)} row(s)")
        for row in values:
            print("  " + "  ".join(f"{c}={row.get(c, '')}" for c in shown))
    elif mode == "value":
        _, _, values = rows(table_of(body, args[0]))
        print(values[0].get(args[1], "") if values else "")
    elif mode == "edit":
        document = table_of(body, args[0])
        table, _, values = rows(document)
        original = values[0]
        current = dict(original)
        for assignment in args[2:]:
            column, value = assignment.split("=", 1)
            current[column] = int(value) if value.lstrip("-").isdigit() else value
        table["Name"] = args[1]
        table["RowList"] = [{"RowID": 0, "RowState": "Modified", "Original": original,
                             "Current": current}]
        document["FDBS"]["Manager"]["UpdatesJournal"] = {"Changes": [{"TabID": table["TabID"],
                                                                      "RowID": 0}]}
        print(json.dumps({"type": "Data.FireDACJSONReflect.TFDJSONDeltas", "id": 1,
                          "fields": {"FDeltaList": {args[1]: encode(document)}}},
                         ensure_ascii=False))
    elif mode == "insert":
        document = table_of(body, args[0])
        table, _, _ = rows(document)
        current = {}
        for assignment in args[2:]:
            column, value = assignment.split("=", 1)
            if value.startswith("'"):  # text made of digits (a barcode)
                current[column] = value[1:]
            else:
                current[column] = int(value) if value.lstrip("-").isdigit() else value
        table["Name"] = args[1]
        table["RowList"] = [{"RowID": 0, "RowState": "Inserted", "Current": current}]
        document["FDBS"]["Manager"]["UpdatesJournal"] = {"Changes": [{"TabID": table["TabID"],
                                                                      "RowID": 0}]}
        print(json.dumps({"type": "Data.FireDACJSONReflect.TFDJSONDeltas", "id": 1,
                          "fields": {"FDeltaList": {args[1]: encode(document)}}},
                         ensure_ascii=False))
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
