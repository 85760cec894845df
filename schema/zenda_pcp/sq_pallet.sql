-- Ids (printed numbers) of the pallets the server opens.
CREATE SEQUENCE zenda_pcp.sq_pallet START WITH 1;
