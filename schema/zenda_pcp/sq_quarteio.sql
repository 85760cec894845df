-- Quartering record ids terminals draw.
CREATE SEQUENCE zenda_pcp.sq_quarteio START WITH 1;
