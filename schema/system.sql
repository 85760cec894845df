-- The application role that carries the grants on the plant schemas. Its
-- password is not written here: the database build takes the configured role
-- password (the system's own value unless config.ini says otherwise).
CREATE ROLE ZENDA_USER;
