^XA
^FO20,20^FDcaixa 1^FS
^FO20,60^FDlinha 3^FS

^XZ