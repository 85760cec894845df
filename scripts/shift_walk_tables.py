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
  insert TABLE NAME COL=VALUE...  a delta list with one new row (state Inserted) in
                                  the table's columns, sent under NAME; columns
                                  not given are null, dates as "yyyymmddThhnnss",
                                  'digits for a text of digits (a barcode)
  new NAME COL=VALUE...           a delta list of one new row (state Inserted) under
                                  NAME, its columns only those given: whole numbers
                                  travel as Int64, yyyymmddThhnnss as DateTime, the
                                  rest as text (reads no stdin)
"""
import base64
import json
import re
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


def inserted(name, assignments):
    columns, row = [], {}
    for assignment in assignments:
        column, value = assignment.split("=", 1)
        if value.lstrip("-").isdigit():
            kind, value = "Int64", int(value)
        elif re.fullmatch(r"\d{8}T\d{6}", value):
            kind = "DateTime"
        else:
            kind = "WideString"
        columns.append({"class": "Column", "Name": column, "SourceName": column,
                        "SourceID": len(columns) + 1, "DataType": kind,
                        **({"Size": 100} if kind == "WideString" else {}),
                        "Searchable": True, "AllowNull": True, "Base": True,
                        "OInUpdate": True, "OInWhere": True, "OInKey": False})
        row[column] = value
    document = {"FDBS": {"Version": 15, "Manager": {
        "UpdatesRegistry": True,
        "TableList": [{"class": "Table", "Name": name, "SourceName": name, "TabID": 0,
                       "EnforceConstraints": False, "MinimumCapacity": 50,
                       "ColumnList": columns, "ConstraintList": [], "ViewList": [],
                       "RowList": [{"RowID": 0, "RowState": "Inserted", "Current": row}]}],
        "RelationList": [],
        "UpdatesJournal": {"Changes": [{"TabID": 0, "RowID": 0}]}}}}
    return {"type": "Data.FireDACJSONReflect.TFDJSONDeltas", "id": 1,
            "fields": {"FDeltaList": {name: encode(document)}}}


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "new":
        print(json.dumps(inserted(args[0], args[1:]), ensure_ascii=False))
        return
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
    elif mode in ("edit", "insert"):
        document = table_of(body, args[0])
        table, _, values = rows(document)
        original = values[0] if mode == "edit" else {}
        current = dict(original)
        types = {c["Name"]: c.get("DataType", "") for c in table["ColumnList"]}
        for assignment in args[2:]:
            column, value = assignment.split("=", 1)
            textual = "String" in types.get(column, "") or "Memo" in types.get(column, "")
            if value.startswith("'"):  # text made of digits (a barcode)
                current[column] = value[1:]
            else:
                current[column] = value if textual else number(value)
        table["Name"] = args[1]
        if mode == "edit":
            table["RowList"] = [{"RowID": 0, "RowState": "Modified", "Original": original,
                                 "Current": current}]
        else:
            table["RowList"] = [{"RowID": 0, "RowState": "Inserted", "Current": current}]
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


def number(value):
    """A whole or decimal number given on the command line, else the text."""
    try:
        return int(value)
    except ValueError:
        pass
    try:
        return float(value) if any(c.isdigit() for c in value) and "T" not in value else value
    except ValueError:
        return value


if __name__ == "__main__":
    main()
