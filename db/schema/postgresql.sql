-- Tables of the chain's databases as VRM604 reads them, for PostgreSQL.
-- Identifiers are unquoted, so PostgreSQL folds them to lower case and the program's mixed-case
-- names (MatOrder, StoreRight, xxPARAM) find them. Dates are timestamps, which the program's
-- literals 'YYYY/MM/DD HH:MM:SS' compare with; quantities and prices are numeric. Statements
-- end with ';' at the end of a line.
-- "-- @part NAME" starts a group: main, main-upgrade (the two columns that older order
-- tables lack), menu (the suite's menu database), catalogue (the message catalogue).

-- @part main

-- Order lines that the stores placed with the head office; head-office orders are numbered VRM...
CREATE TABLE matorder (
  OrderNo   varchar(20) NOT NULL,
  OrderDate timestamp NOT NULL,
  StoreID   varchar(10) NOT NULL,
  MatName   varchar(60) NOT NULL,
  Qty       numeric(15,4)
);
CREATE INDEX matorder_store_mat_date ON matorder (StoreID, MatName, OrderDate);

-- The material master.
CREATE TABLE matlist (
  MatNo    varchar(10),
  MatName  varchar(60) NOT NULL,
  MatPrice numeric(15,4),
  MatType  varchar(20)
);
CREATE INDEX matlist_name ON matlist (MatName);

-- Warehouse movements; the central warehouse is StoreID 'VRM'.
CREATE TABLE matio (
  OpDate  timestamp NOT NULL,
  StoreID varchar(10) NOT NULL,
  MatName varchar(60) NOT NULL,
  inQty   numeric(15,4)
);
CREATE INDEX matio_store_mat_date ON matio (StoreID, MatName, OpDate);

-- Stores by zone; ZoneNo 'XXX' or no zone keeps a store off the lists.
CREATE TABLE store (
  StoreID   varchar(10) NOT NULL PRIMARY KEY,
  CompNo    varchar(10),
  StoreName varchar(40),
  ZoneNo    varchar(10),
  ListNo    integer
);

-- CFlag 'Y' withholds a store from a group in an application system.
CREATE TABLE StoreRight (
  StoreID varchar(10) NOT NULL,
  APID    varchar(10) NOT NULL,
  GrpID   varchar(10) NOT NULL,
  CFlag   varchar(1)
);
CREATE INDEX storeright_ap_grp ON StoreRight (APID, GrpID);

-- Site options kept in the database.
CREATE TABLE xxPARAM (
  ParamID    varchar(50) NOT NULL PRIMARY KEY,
  ParamValue varchar(255)
);

-- The suite's activity log.
CREATE TABLE xxAPLOG (
  UserID   varchar(20),
  LoginWS  varchar(20),
  ProgID   varchar(20),
  ActionID varchar(50),
  LogMsg   varchar(255),
  FileDate timestamp
);

-- @part main-upgrade

ALTER TABLE matorder ADD COLUMN MatNo varchar(10) NULL;
ALTER TABLE matorder ADD COLUMN MatPrice numeric(15,4) NULL;

-- @part menu

-- Users of the suite's menu.
CREATE TABLE ZK_User (
  UserID   varchar(20) NOT NULL PRIMARY KEY,
  UserName varchar(40),
  GrpID    varchar(10)
);

-- What a group may do in each program of an application system; RFlag 'N' forbids running it.
CREATE TABLE ZK_Right (
  GrpID  varchar(10) NOT NULL,
  APID   varchar(10) NOT NULL,
  ProgID varchar(20) NOT NULL,
  RFlag  varchar(1),
  AFlag  varchar(1),
  QFlag  varchar(1),
  UFlag  varchar(1),
  DFlag  varchar(1),
  PFlag  varchar(1)
);
CREATE INDEX zk_right_grp_ap_prog ON ZK_Right (GrpID, APID, ProgID);

-- @part catalogue

-- Message texts by key; a text may hold the placeholders %%1, %%2 and %%3.
CREATE TABLE Msg (
  MsgID   varchar(30) NOT NULL PRIMARY KEY,
  MsgText varchar(255)
);
