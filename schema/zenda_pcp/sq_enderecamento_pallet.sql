-- Ids of pallet addressing rows; terminals draw them through GetSequence.
CREATE SEQUENCE zenda_pcp.sq_enderecamento_pallet START WITH 1000;
