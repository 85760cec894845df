-- Deboning weighing ids terminals draw.
CREATE SEQUENCE zenda_pec.sq_pesagem_desossa START WITH 1;
