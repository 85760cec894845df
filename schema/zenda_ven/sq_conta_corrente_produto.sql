CREATE SEQUENCE zenda_ven.sq_conta_corrente_produto START WITH 100000;
