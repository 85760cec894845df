-- Ids of box addressing rows; terminals draw them through GetSequence.
CREATE SEQUENCE zenda_pcp.sq_enderecamento_caixa START WITH 1000;
