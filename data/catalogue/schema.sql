-- The catalogue and user database: the packaged "KestarOSX.sqlite" is this
-- schema filled from seed.json by the catalogue builder (tools/catalogue/).
--
-- Column types are the kinds of value the statements bind and read. Columns
-- written from the service's answers carry no NOT NULL: a JSON null there is
-- stored as NULL rather than failing the whole update transaction.

-- The version of the schema's own parts that an older working file is
-- brought up to when it opens (see radio.folded_name and radio_name_search).
PRAGMA user_version = 2;

-- Catalogue ---------------------------------------------------------------

CREATE TABLE country (
    id INTEGER PRIMARY KEY,
    name TEXT,
    code TEXT,               -- lower-case two-letter code
    use_states INTEGER DEFAULT 0,
    show_in_list INTEGER DEFAULT 1
);
CREATE INDEX country_code ON country(code);

CREATE TABLE state (
    id INTEGER PRIMARY KEY,
    name TEXT,
    country INTEGER
);
CREATE INDEX state_country_name ON state(country, name);

CREATE TABLE city (
    id INTEGER PRIMARY KEY,
    name TEXT,
    latitude REAL,
    longitude REAL,
    state INTEGER,
    country INTEGER
);
CREATE INDEX city_state_name ON city(state, name);
CREATE INDEX city_country_name ON city(country, name);

CREATE TABLE genre (
    id INTEGER PRIMARY KEY,
    name TEXT
);

CREATE TABLE radio (
    id INTEGER PRIMARY KEY,
    ord INTEGER,
    country INTEGER,
    name TEXT,
    image_url TEXT,
    hidden INTEGER DEFAULT 0,
    has_metadata INTEGER DEFAULT 0,
    ignore_metadata INTEGER DEFAULT 0,
    geolocation_codes TEXT,
    search_terms TEXT,
    folded_name TEXT
);
-- folded_name is the name without its diacritical marks (remove_diacritics),
-- stored when the station is written so that a search never folds every name
-- again. The catalogue update gives it; the triggers below fill it for any
-- other writer. A file made before it (user_version 1 or below) gets it when
-- it is opened (ZKXSearchStatements::kSchemaSteps). (ord, folded_name) lets
-- the search by name walk stations in ord order reading only this index until
-- a name matches.
CREATE INDEX radio_ord_folded_name ON radio(ord, folded_name);
CREATE TRIGGER radio_folded_name_insert AFTER INSERT ON radio WHEN NEW.folded_name IS NULL BEGIN
    UPDATE radio SET folded_name = remove_diacritics(NEW.name) WHERE id = NEW.id;
END;
CREATE TRIGGER radio_folded_name_update AFTER UPDATE OF name ON radio BEGIN
    UPDATE radio SET folded_name = remove_diacritics(NEW.name) WHERE id = NEW.id;
END;
-- (country, ord, hidden) gives a country's visible stations in order from the
-- index alone: a list reads their identifiers before it reads any station.
CREATE INDEX radio_country_ord ON radio(country, ord, hidden);

-- A trigram index of the station names without their diacritical marks
-- (rowid = radio.id; remove_diacritics is the system's own SQL function, which
-- every connection of the system has): the search by name takes its
-- candidates from it when the text is selective, instead of reading every
-- name. Kept in step with radio by the triggers below; the first one also
-- covers "insert or replace", whose implicit delete of the old row fires no
-- delete trigger. A file made before the names were folded (user_version 0)
-- gets these triggers and a folded index when it is opened
-- (ZKXSearchStatements::kSchemaSteps).
CREATE VIRTUAL TABLE radio_name_search USING fts5(name, tokenize='trigram');
CREATE TRIGGER radio_name_search_replace BEFORE INSERT ON radio BEGIN
    DELETE FROM radio_name_search WHERE rowid = NEW.id;
END;
CREATE TRIGGER radio_name_search_insert AFTER INSERT ON radio BEGIN
    INSERT INTO radio_name_search(rowid, name) VALUES (NEW.id, remove_diacritics(NEW.name));
END;
CREATE TRIGGER radio_name_search_update AFTER UPDATE OF id, name ON radio BEGIN
    DELETE FROM radio_name_search WHERE rowid = OLD.id;
    INSERT INTO radio_name_search(rowid, name) VALUES (NEW.id, remove_diacritics(NEW.name));
END;
CREATE TRIGGER radio_name_search_delete AFTER DELETE ON radio BEGIN
    DELETE FROM radio_name_search WHERE rowid = OLD.id;
END;

-- One row per station and city; city 0 means no city.
CREATE TABLE radios_cities (
    radio INTEGER NOT NULL,
    city INTEGER NOT NULL,
    frequency TEXT,
    PRIMARY KEY (radio, city)
) WITHOUT ROWID;
CREATE INDEX radios_cities_city ON radios_cities(city, radio);

CREATE TABLE radios_genres (
    radio INTEGER NOT NULL,
    genre INTEGER NOT NULL,
    PRIMARY KEY (radio, genre)
) WITHOUT ROWID;
CREATE INDEX radios_genres_genre ON radios_genres(genre, radio);

-- url is stored scrambled; streams are tried by ascending rank.
CREATE TABLE stream (
    id INTEGER PRIMARY KEY,
    radio INTEGER,
    quality INTEGER,
    url TEXT,
    rank INTEGER
);
CREATE INDEX stream_radio_rank ON stream(radio, rank);

CREATE TABLE radio_list (
    id INTEGER PRIMARY KEY,
    name TEXT,
    rank INTEGER
);

CREATE TABLE radio_list_detail (
    radio_list INTEGER NOT NULL,
    radio INTEGER NOT NULL,
    rank INTEGER,
    PRIMARY KEY (radio_list, radio)
) WITHOUT ROWID;
CREATE INDEX radio_list_detail_rank ON radio_list_detail(radio_list, rank);

-- The full-text table of the stations: rowid = radio.id. Filled by the
-- catalogue builder only. The ranking passes one weight per column in this
-- order: name 3, genres 1, cities 1, states 1, country 0 (country earns a
-- bonus by equality instead).
CREATE VIRTUAL TABLE v_radio USING fts4(
    name, genres, cities, states, country,
    tokenize=unicode61 "remove_diacritics=2"
);

-- User data ---------------------------------------------------------------

-- Favourites and recents: type 0 station, 1 chart song, 2 podcast;
-- subtype 0 favourite, 1 recent. Re-adding an entry replaces the row, which
-- renews its timestamp and gives it the highest rowid, so newest-first
-- lists break timestamp ties by rowid.
CREATE TABLE user_selected_entities (
    id INTEGER NOT NULL,
    type INTEGER NOT NULL,
    subtype INTEGER NOT NULL,
    timestamp INTEGER DEFAULT (CAST(strftime('%s', 'now') AS INTEGER)),
    PRIMARY KEY (id, type, subtype)
);
CREATE INDEX user_selected_entities_list ON user_selected_entities(subtype, type, timestamp);

CREATE TABLE podcasts (
    id INTEGER PRIMARY KEY,
    name TEXT DEFAULT '',
    artist TEXT DEFAULT '',
    image_url TEXT DEFAULT '',
    country_code TEXT DEFAULT '',
    description TEXT DEFAULT ''
);

CREATE TABLE tops (
    id INTEGER PRIMARY KEY,
    name TEXT DEFAULT '',
    artist TEXT DEFAULT '',
    stream_url TEXT DEFAULT '',
    itunes_url TEXT DEFAULT '',
    image_url TEXT DEFAULT '',
    country_code TEXT DEFAULT ''
);

CREATE TABLE records (
    id INTEGER PRIMARY KEY,
    name TEXT,
    file_name TEXT,
    image_url TEXT,
    record_date TEXT,
    top_id INTEGER DEFAULT 0
);

CREATE TABLE last_open_urls (
    radio INTEGER PRIMARY KEY,
    stream INTEGER,
    stream_url TEXT
);

-- One pending operation per item: a newer one for the same item replaces it.
CREATE TABLE operations (
    object_id INTEGER,
    operation_type INTEGER,
    object_type INTEGER,
    element TEXT,
    timestamp INTEGER,
    UNIQUE (object_id, object_type)
);

-- Listening statistics, kept until uploaded; uploads delete by rowid.
CREATE TABLE app_usage_events (
    id INTEGER PRIMARY KEY,
    session_id TEXT,
    date TEXT,
    startup INTEGER
);

CREATE TABLE app_playback_events (
    id INTEGER PRIMARY KEY,
    radio INTEGER,
    start_date TEXT,
    play_date TEXT,
    end_date TEXT,
    success INTEGER,
    stream INTEGER,
    stream_url TEXT,
    metadata INTEGER,
    error_domain TEXT,
    error_code INTEGER,
    error_description TEXT
);

CREATE TABLE app_song_events (
    radio INTEGER,
    song INTEGER,
    start_date TEXT,
    end_date TEXT,
    was_zapping INTEGER,
    metadata TEXT
);

CREATE TABLE app_podcast_events (
    podcast INTEGER,
    episode INTEGER,
    start_date TEXT,
    play_date TEXT,
    time_played INTEGER,
    success INTEGER
);

CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT
);

-- Favourites and recents with the rows that describe their items. Each view
-- also exposes the entry's rowid as "rowid" for newest-first tie-breaks.
CREATE VIEW user_selected_radios AS
    SELECT r.id AS id, r.ord AS ord, r.name AS name, r.image_url AS image_url, r.country AS country,
           r.geolocation_codes AS geolocation_codes, r.ignore_metadata AS ignore_metadata,
           u.timestamp AS timestamp, u.subtype AS subtype, u.rowid AS rowid
    FROM user_selected_entities u INNER JOIN radio r ON r.id = u.id
    WHERE u.type = 0;

CREATE VIEW user_selected_podcasts AS
    SELECT p.id AS id, p.name AS name, p.artist AS artist, p.image_url AS image_url,
           p.country_code AS country_code, u.timestamp AS timestamp, u.subtype AS subtype, u.rowid AS rowid
    FROM user_selected_entities u INNER JOIN podcasts p ON p.id = u.id
    WHERE u.type = 2;

CREATE VIEW user_selected_tops AS
    SELECT t.id AS id, t.name AS name, t.artist AS artist, t.stream_url AS stream_url,
           t.itunes_url AS itunes_url, t.image_url AS image_url, t.country_code AS country_code,
           u.timestamp AS timestamp, u.subtype AS subtype, u.rowid AS rowid
    FROM user_selected_entities u INNER JOIN tops t ON t.id = u.id
    WHERE u.type = 1;
