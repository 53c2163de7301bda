/*
** Installs the OrderDesk sample database; run again, it replaces the database it made.
** Written in the forms the older published install scripts use: the re-install batch that
** takes the database offline and drops it, ALTER DATABASE options, existence guards on
** sysobjects with sysstat, quoted names with blanks and a trailing comma in CREATE TABLE.
*/
SET NOCOUNT ON
GO
USE master
GO
IF EXISTS (SELECT name FROM master.dbo.sysdatabases WHERE name = N'OrderDesk')
BEGIN
	ALTER DATABASE [OrderDesk] SET OFFLINE WITH ROLLBACK IMMEDIATE;
	ALTER DATABASE [OrderDesk] SET ONLINE;
	DROP DATABASE [OrderDesk];
END
GO
CHECKPOINT
go
raiserror('Creating OrderDesk database....',0,1)
go
CREATE DATABASE [OrderDesk]
GO
ALTER DATABASE [OrderDesk] SET COMPATIBILITY_LEVEL = 160
GO
ALTER DATABASE [OrderDesk] SET ANSI_NULL_DEFAULT OFF
ALTER DATABASE [OrderDesk] SET ANSI_NULLS OFF
ALTER DATABASE [OrderDesk] SET ANSI_PADDING OFF
ALTER DATABASE [OrderDesk] SET ARITHABORT OFF
ALTER DATABASE [OrderDesk] SET AUTO_CLOSE OFF
ALTER DATABASE [OrderDesk] SET RECOVERY SIMPLE WITH NO_WAIT
ALTER DATABASE [OrderDesk] SET PAGE_VERIFY CHECKSUM, AUTO_UPDATE_STATISTICS ON
ALTER DATABASE [OrderDesk] SET  MULTI_USER
ALTER DATABASE [OrderDesk] SET TARGET_RECOVERY_TIME = 60 SECONDS
ALTER DATABASE [OrderDesk] SET QUERY_STORE = OFF
GO
ALTER DATABASE [OrderDesk] SET  READ_WRITE
GO
USE "OrderDesk"
GO
if db_name() <> 'OrderDesk'
   raiserror('Error in the install script, ''USE OrderDesk'' failed!',22,127) with log
go
set quoted_identifier on
GO
SET DATEFORMAT mdy
GO
if exists (select * from sysobjects where id = object_id('dbo.Sales by Year') and sysstat & 0xf = 4)
	drop procedure "dbo"."Sales by Year"
GO
if exists (select * from sysobjects where id = object_id('dbo.Order Subtotals') and sysstat & 0xf = 2)
	drop view "dbo"."Order Subtotals"
GO
if exists (select * from sysobjects where id = object_id('dbo.Order Details') and sysstat & 0xf = 3)
	drop table "dbo"."Order Details"
GO
if exists (select * from sysobjects where id = object_id('dbo.Orders') and sysstat & 0xf = 3)
	drop table "dbo"."Orders"
GO
if exists (select * from sysobjects where id = object_id('dbo.Customers') and sysstat & 0xf = 3)
	drop table "dbo"."Customers"
GO
CREATE TABLE "Customers" (
	"CustomerID" nchar (5) NOT NULL ,
	"CompanyName" nvarchar (40) NOT NULL ,
	"Country" nvarchar (15) NULL ,
	CONSTRAINT "PK_Customers" PRIMARY KEY  CLUSTERED
	(
		"CustomerID"
	),
)
GO
 CREATE  INDEX "CompanyName" ON "dbo"."Customers"("CompanyName")
GO
CREATE TABLE "Orders" (
	"OrderID" "int" NOT NULL ,
	"CustomerID" nchar (5) NULL ,
	"OrderDate" "datetime" NULL ,
	"Freight" "money" NULL CONSTRAINT "DF_Orders_Freight" DEFAULT (0),
	CONSTRAINT "PK_Orders" PRIMARY KEY NONCLUSTERED ("OrderID"),
	CONSTRAINT "FK_Orders_Customers" FOREIGN KEY ("CustomerID") REFERENCES "dbo"."Customers" ("CustomerID"),
)
CREATE TABLE "Order Details" (
	"OrderID" "int" NOT NULL ,
	"ProductName" nvarchar (40) NOT NULL ,
	"UnitPrice" "money" NOT NULL CONSTRAINT "DF_Order_Details_UnitPrice" DEFAULT (0),
	"Quantity" "smallint" NOT NULL CONSTRAINT "DF_Order_Details_Quantity" DEFAULT (1),
	"Discount" "real" NOT NULL CONSTRAINT "DF_Order_Details_Discount" DEFAULT (0),
	CONSTRAINT "PK_Order_Details" PRIMARY KEY  CLUSTERED ("OrderID", "ProductName"),
	CONSTRAINT "FK_Order_Details_Orders" FOREIGN KEY ("OrderID") REFERENCES "dbo"."Orders" ("OrderID"),
	CONSTRAINT "CK_Quantity" CHECK (Quantity > 0),
)
GO
create view "Order Subtotals" AS
SELECT "Order Details".OrderID, Sum(CONVERT(money,("Order Details".UnitPrice*Quantity*(1-Discount)/100))*100) AS Subtotal
FROM "Order Details"
GROUP BY "Order Details".OrderID
GO
INSERT "Customers" VALUES ('ALFKI','Alfreds Futterkiste','Germany')
INSERT "Customers" VALUES ('BONAP','Bon app''','France')
INSERT "Customers" VALUES ('CHOPS',N'Chop-suey Chinese 中华','Switzerland')
go
INSERT INTO "Orders" ("OrderID","CustomerID","OrderDate","Freight") VALUES (10248,N'ALFKI','7/4/1996',32.38)
INSERT INTO "Orders" ("OrderID","CustomerID","OrderDate","Freight") VALUES (10249,N'BONAP','7/5/1996',11.61)
INSERT INTO "Orders" ("OrderID","CustomerID","OrderDate") VALUES (10250,N'CHOPS','12/31/1999 23:59:59')
go
INSERT "Order Details" VALUES(10248,'Queso Cabrales',14,12,0)
INSERT "Order Details" VALUES(10248,'Singaporean Hokkien',9.8,10,0)
INSERT "Order Details" VALUES(10249,'Tofu',18.6,9,0.25)
INSERT "Order Details" VALUES(10250,'Jack''s Chowder',7.7,10,0.15)
go
if exists (select * from sysobjects where id = object_id('dbo.Order Subtotals') and sysstat & 0xf = 3)
	raiserror('The view is listed as a table.',16,1)
GO
