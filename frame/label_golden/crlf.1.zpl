^XA
^FO20,20^FDa^FS
^FO20,60^FDlinha 3^FS

^XZ