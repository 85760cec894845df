-- Ids of the second copies of box labels.
CREATE SEQUENCE zenda_pcp.sq_segunda_via START WITH 1;
