-- Box numbers of the stock lots the server labels.
CREATE SEQUENCE zenda_pcp.sq_numero_caixa START WITH 1;
