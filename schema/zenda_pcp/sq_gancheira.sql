-- Ids of hook racks (the terminals draw them through GetSequence).
CREATE SEQUENCE zenda_pcp.sq_gancheira START WITH 1;
